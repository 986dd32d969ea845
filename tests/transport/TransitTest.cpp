#include <gtest/gtest.h>

#include "transport/PlannerFixture.h"
#include "transport/ReferencePlanner.h"

void PrintTo(const vwf_way_res& l, std::ostream* os) {
  *os << "{leg " << l.leg_no << " " << l.from << "->" << l.to << " routes " << l.routes.size() << " stops "
      << l.stop_count << " cost " << l.cost << " points " << l.points.size() << "}";
}

namespace {

using citykit::AsciiNetwork;
using citykit::AsciiRoute;

std::vector<sort_vec_routs> itineraries(PathFinding& pf, Vec2 a, Vec2 b) {
  std::vector<sort_vec_routs> out;
  pf.SearchPutRoutes(&out, a, b);
  reference::TransitPlanner ref(pf.Data());
  std::vector<sort_vec_routs> expected;
  ref.searchPutRoutes(&expected, a, b);
  EXPECT_EQ(out, expected);
  return out;
}

AsciiRoute R(int id, const char* stops, const char* geometry = "", std::vector<Vec2> points = {}) {
  AsciiRoute r;
  r.id = id;
  r.stops = stops;
  r.geometry = geometry;
  r.points = std::move(points);
  return r;
}

float rideTime(float length, int stops) { return length / planner::kRideSpeed + planner::kStopTime * stops; }

TEST(Transit, ShortTripsAreOneWalkInSeconds) {
  AsciiNetwork net("a         b\n");
  net.routes = {R(1, "ab")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  auto its = itineraries(*pf, {0, 0}, {999, 0});
  ASSERT_EQ(its.size(), 1u);
  ASSERT_EQ(its[0].legs.size(), 1u);
  const vwf_way_res& w = its[0].legs[0];
  EXPECT_EQ(w.from, -1);
  EXPECT_EQ(w.to, -1);
  EXPECT_EQ(w.points, (std::vector<Vec2>{{0, 0}, {999, 0}}));
  EXPECT_TRUE(w.routes.empty());
  EXPECT_FLOAT_EQ(w.cost, 999 / 1.3888888f);  // seconds, like every other leg
  EXPECT_EQ(its[0].total, w.cost);
  // 1000 apart: the stops are used.
  its = itineraries(*pf, {0, 0}, {1000, 0});
  ASSERT_EQ(its.size(), 1u);
  ASSERT_EQ(its[0].legs.size(), 1u);
  EXPECT_EQ(its[0].legs[0].routes, (std::vector<int>{1}));
  // Adjacent stops: polyline time plus two stops.
  EXPECT_FLOAT_EQ(its[0].legs[0].cost, rideTime(1000, 2));
  EXPECT_EQ(its[0].legs[0].stop_count, 2);
  EXPECT_EQ(its[0].legs[0].from, 1);
  EXPECT_EQ(its[0].legs[0].to, 2);
}

TEST(Transit, RoutesWithinOneSecondShareALeg) {
  for (float extra : {0.9f, 1.01f}) {
    AsciiNetwork net("a         b\n");
    // The second route overshoots b and comes back: `extra` seconds longer.
    float over = extra * planner::kRideSpeed / 2;
    net.routes = {R(1, "ab"), R(2, "ab", "", {{0, 0}, {1000, 0}, {1000 + over, 0}, {1000, 0}})};
    auto pf = loadNetwork(net);
    ASSERT_TRUE(pf);
    auto its = itineraries(*pf, {0, 0}, {1000, 0});
    ASSERT_EQ(its.size(), 1u);
    const vwf_way_res& ride = its[0].legs[0];
    if (extra < 1) {
      EXPECT_EQ(ride.routes, (std::vector<int>{1, 2}));
    } else {
      EXPECT_EQ(ride.routes, (std::vector<int>{1}));  // the cheaper group
    }
    EXPECT_FLOAT_EQ(ride.cost, rideTime(1000, 2));
  }
}

TEST(Transit, BackwardGeometryRidesInNoTimeAlongNoPoints) {
  AsciiNetwork net("a         b\n");
  net.routes = {R(1, "ab", "ba")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  auto its = itineraries(*pf, {0, 0}, {1000, 0});
  ASSERT_EQ(its.size(), 1u);
  EXPECT_TRUE(its[0].legs[0].points.empty());
  EXPECT_FLOAT_EQ(its[0].legs[0].cost, 80);
}

TEST(Transit, WalksOfFortyThreeSecondsOrLessAreLeftOut) {
  AsciiNetwork net("a         b\n");
  net.routes = {R(1, "ab")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  auto its = itineraries(*pf, {0, 59}, {1000, 0});
  ASSERT_EQ(its[0].legs.size(), 1u);
  its = itineraries(*pf, {0, 60}, {1000, 60});
  ASSERT_EQ(its[0].legs.size(), 3u);
  EXPECT_EQ(its[0].legs[0].from, -1);
  EXPECT_EQ(its[0].legs[0].to, 1);
  EXPECT_FLOAT_EQ(its[0].legs[0].cost, 60 / 1.3888888f);
  EXPECT_EQ(its[0].legs[2].from, 2);
  EXPECT_EQ(its[0].legs[2].to, -1);
  EXPECT_EQ(its[0].legs[2].points, (std::vector<Vec2>{{1000, 0}, {1000, 60}}));
  EXPECT_EQ(its[0].total, its[0].legs[0].cost + its[0].legs[1].cost + its[0].legs[2].cost);
}

TEST(Transit, DirectRideWinsOverAFasterTransfer) {
  AsciiNetwork net(
      "a    c    b\n"
      "\n\n\n\n\n\n\n\n\n"
      "d\n");
  // Route 1 is direct but wanders far away; routes 2 and 3 go straight with a change at c.
  net.routes = {R(1, "ab", "adb"), R(2, "ac"), R(3, "cb")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  auto its = itineraries(*pf, {0, 0}, {1000, 0});
  ASSERT_EQ(its.size(), 1u);
  ASSERT_EQ(its[0].legs.size(), 1u);
  EXPECT_EQ(its[0].legs[0].routes, (std::vector<int>{1}));
  EXPECT_GT(its[0].total, rideTime(500, 2) * 2);
}

TEST(Transit, FiveCheapestOfSixAreKeptInAscendingOrder) {
  AsciiNetwork net(
      "a                   b\n"
      "c                   d\n"
      "e\n");
  net.nearPairs = {"ac", "ae", "bd"};
  net.routes = {R(1, "ab"), R(2, "ad"), R(3, "cd"), R(4, "ed"), R(5, "cb"), R(6, "eb")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  auto its = itineraries(*pf, {0, 0}, {2000, 0});
  ASSERT_EQ(its.size(), 5u);
  for (size_t i = 1; i < its.size(); ++i) EXPECT_LE(its[i - 1].total, its[i].total);
  for (const auto& it : its)
    for (const auto& leg : it.legs) EXPECT_NE(leg.routes, (std::vector<int>{4}));  // e to d: the dearest
  EXPECT_EQ(its[0].legs.size(), 1u);
  EXPECT_EQ(its[0].legs[0].routes, (std::vector<int>{1}));
}

TEST(Transit, PathArrayNumbersLegsWithinEachItinerary) {
  AsciiNetwork net(
      "a                   b\n"
      "c\n");
  net.nearPairs = {"ac"};
  // From c the ride is quick; from a it winds a long way.
  net.routes = {R(1, "ab", "", {{0, 0}, {1000, 2000}, {2000, 0}}), R(2, "cb")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  ASSERT_TRUE(pf->SearchRout(0, 0, 2000, 80));
  std::vector<int> legNo, from;
  for (const auto& leg : pf->path) {
    legNo.push_back(leg.leg_no);
    from.push_back(leg.from);
  }
  EXPECT_EQ(pf->path_count, 5);
  EXPECT_EQ(legNo, (std::vector<int>{0, 1, 2, 0, 1}));
  EXPECT_EQ(from, (std::vector<int>{-1, 3, 2, 1, 2}));
  pf->SearchRout(0, 0, 5, 5);  // the next search replaces the array
  EXPECT_EQ(pf->path_count, 1);
}

TEST(Transit, TransfersChainRidesAndWalksBetweenThem) {
  AsciiNetwork net(
      "a         c d\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "\n"
      "b         e\n");
  net.nearPairs = {"cd"};
  // a to c, walk to d, d to e, e to b: two transfers, the first on foot.
  net.routes = {R(1, "ac"), R(2, "de"), R(3, "eb")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  auto its = itineraries(*pf, {0, 0}, {0, 1000});
  ASSERT_EQ(its.size(), 1u);
  std::vector<std::pair<int, int>> legs;
  for (const auto& l : its[0].legs) legs.push_back({l.from, l.to});
  EXPECT_EQ(legs, (std::vector<std::pair<int, int>>{{1, 3}, {3, 4}, {4, 5}, {5, 2}}));
  EXPECT_FLOAT_EQ(its[0].legs[1].cost, 200 / 1.3888888f);
  EXPECT_TRUE(its[0].legs[1].routes.empty());
}

TEST(Transit, UnreachableAndEmptyNetworksFindNothing) {
  AsciiNetwork net("a    c         b    d\n");
  net.routes = {R(1, "ac"), R(2, "bd")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  EXPECT_FALSE(pf->SearchRout(0, 0, 2000, 0));
  EXPECT_EQ(pf->path_count, 0);
  EXPECT_TRUE(itineraries(*pf, {0, 0}, {2000, 0}).empty());
}

TEST(Transit, ALoopRouteRidesBetweenTheVisitsItCounts) {
  AsciiNetwork net(
      "b         a\n"
      "\n"
      "\n"
      "\n"
      "          c\n");
  // b, a, then back to b: the ride a to b is the second half, two stops, not zero stops.
  net.routes = {R(1, "bab")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  auto its = itineraries(*pf, {1000, 0}, {0, 0});
  ASSERT_EQ(its.size(), 1u);
  EXPECT_EQ(its[0].legs[0].stop_count, 2);
  EXPECT_FLOAT_EQ(its[0].legs[0].cost, rideTime(1000, 2));
  EXPECT_EQ(its[0].legs[0].points, (std::vector<Vec2>{{1000, 0}, {0, 0}}));
}

TEST(Transit, BothPointsAtOneStopWalk) {
  AsciiNetwork net("   a\n");
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  auto its = itineraries(*pf, {0, 0}, {0, 1500});
  ASSERT_EQ(its.size(), 1u);
  ASSERT_EQ(its[0].legs.size(), 1u);
  EXPECT_FLOAT_EQ(its[0].total, 1500 / 1.3888888f);
}

}  // namespace

namespace {

TEST(Transit, StopsTriedForFewerTransfersAreTriedAgainWithMore) {
  AsciiNetwork net(
      "c         b\n"
      "\n"
      "h   g   e   j\n");
  // Looking for two transfers, h is tried from j (and given up: j to h and h to c are the same
  // loop route). With three allowed, b-e-g-h-c needs h again at that stage.
  net.routes = {R(2, "hcjh"), R(3, "gh"), R(4, "eg"), R(5, "bej")};
  auto pf = loadNetwork(net);
  ASSERT_TRUE(pf);
  auto its = itineraries(*pf, net.at('b'), net.at('c'));
  ASSERT_EQ(its.size(), 1u);
  std::vector<std::pair<int, int>> legs;
  for (const auto& l : its[0].legs) legs.push_back({l.from, l.to});
  EXPECT_EQ(legs, (std::vector<std::pair<int, int>>{{2, 5}, {5, 7}, {7, 8}, {8, 3}}));
  // Kept from one pass to the next, the tried stops would hide it.
  std::vector<sort_vec_routs> pruned;
  EXPECT_FALSE(reference::TransitPlanner(pf->Data(), true).searchPutRoutes(&pruned, net.at('b'), net.at('c')));
}

}  // namespace
