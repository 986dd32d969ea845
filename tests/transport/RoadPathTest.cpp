#include <gtest/gtest.h>

#include "transport/PlannerFixture.h"
#include "transport/ReferencePlanner.h"

namespace {

using citykit::AsciiNetwork;
}  // namespace

void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }

namespace {

std::vector<Vec2> roadPath(PathFinding& pf, Vec2 a, Vec2 b) {
  std::vector<Vec2> out;
  EXPECT_TRUE(pf.SearchPut2(&out, a, b));
  // The step-by-step version must agree on every fixture too.
  reference::RoadPlanner ref(pf.Data(), pf.e_max_id, pf.heuristic_rasst);
  EXPECT_EQ(ref.searchPut2(a, b).points, out);
  return out;
}

TEST(RoadPath, SameTwoWayEdgeGivesTheTwoFeetInTravelOrder) {
  auto pf = loadNetwork(AsciiNetwork("A---------B\n"));
  ASSERT_TRUE(pf);
  EXPECT_EQ(roadPath(*pf, {200, 10}, {700, -10}), (std::vector<Vec2>{{200, 0}, {700, 0}, {500, -1}}));
  EXPECT_EQ(roadPath(*pf, {700, 10}, {200, -10}), (std::vector<Vec2>{{700, 0}, {200, 0}, {500, -1}}));
}

TEST(RoadPath, EndBehindTheStartOnAOneWayStreetGoesRoundTheBlock) {
  auto pf = loadNetwork(AsciiNetwork(
      "A>>>>B\n"
      "^    v\n"
      "^    v\n"
      "^    v\n"
      "D<<<<C\n"));
  ASSERT_TRUE(pf);
  EXPECT_EQ(roadPath(*pf, {400, 5}, {100, 5}),
            (std::vector<Vec2>{{400, 0}, {500, 0}, {500, 400}, {0, 400}, {0, 0}, {100, 0}, {1500, -1}}));
  // Ahead of the start on the same one-way street: no detour.
  EXPECT_EQ(roadPath(*pf, {100, 5}, {400, 5}), (std::vector<Vec2>{{100, 0}, {400, 0}, {300, -1}}));
}

TEST(RoadPath, UTurnAtTheStartKeepsOnlyTheReverseGeometry) {
  auto pf = loadNetwork(AsciiNetwork(
      "A-----B\n"
      "|\n"
      "|\n"
      "C-----------D\n"));
  ASSERT_TRUE(pf);
  // The start edge runs towards the dead end B; the path turns round and leaves through A.
  auto path = roadPath(*pf, {500, 5}, {1000, 310});
  EXPECT_EQ(path, (std::vector<Vec2>{{500, 0}, {0, 0}, {0, 300}, {1000, 300}, {1800, -1}}));
  // The reverse of A->B, A->C, C->D: the start edge's own geometry is left out.
  EXPECT_EQ(pf->lastEdgeIds.size(), 3u);
}

TEST(RoadPath, EqualCostsExpandTheLowerEdgeIdFirst) {
  struct Case {
    const char* drawing;
    Vec2 start, end;
    Vec2 via;  // the corner of the path that the lower ids lead through
  };
  const Case cases[] = {
      // Ids 2 (A->B) and 4 (B->D) are lower than 3 (A->C) and 5 (C->D).
      {"X-----A-----B\n      |     |\n      |     |\n      C-----D-----Y\n", {100, 0}, {1700, 300}, {1200, 0}},
      // Drawn upside down: C->D is edge 1, the lowest of all, and wins the second step.
      {"      C-----D-----Y\n      |     |\n      |     |\nX-----A-----B\n", {100, 300}, {1700, 0}, {600, 0}},
  };
  for (const Case& c : cases) {
    auto pf = loadNetwork(AsciiNetwork(c.drawing));
    ASSERT_TRUE(pf);
    auto path = roadPath(*pf, c.start, c.end);
    EXPECT_NE(std::find(path.begin(), path.end(), c.via), path.end()) << c.drawing;
    EXPECT_EQ(path.back(), (Vec2{500 + 600 + 300 + 500, -1})) << c.drawing;
  }
}

TEST(RoadPath, UnconnectedAndEmptyGraphsGiveOnlyTheEndRecord) {
  auto pf = loadNetwork(AsciiNetwork("A---B   C---D\n"));
  ASSERT_TRUE(pf);
  EXPECT_EQ(roadPath(*pf, {100, 0}, {1100, 0}), (std::vector<Vec2>{{0, -1}}));
  PathFinding empty;
  std::vector<Vec2> out;
  EXPECT_TRUE(empty.SearchPut2(&out, {0, 0}, {100, 100}));
  EXPECT_EQ(out, (std::vector<Vec2>{{-1, -1}}));
}

TEST(RoadPath, LargeCostsStillFindThePath) {
  // Each street costs 5e8 seconds: every path's f is above 1e9.
  auto pf = loadNetwork(AsciiNetwork("A-----B-----C-----D\n", 100, 600.0f / 5e8f));
  ASSERT_TRUE(pf);
  auto path = roadPath(*pf, {100, 0}, {1700, 0});
  EXPECT_EQ(path, (std::vector<Vec2>{{100, 0}, {600, 0}, {1200, 0}, {1700, 0}, {1600, -1}}));
  EXPECT_GT(pf->lastCost, 1e9f);
}

TEST(RoadPath, ThinningKeepsTheLastOfNearEqualPoints) {
  std::vector<Vec2> p{{0, 0}, {0.005f, 0}, {1, 1}, {1, 1.009f}, {1, 1.02f}, {2, 2}};
  ThinPoints(&p);
  EXPECT_EQ(p, (std::vector<Vec2>{{0.005f, 0}, {1, 1.009f}, {1, 1.02f}, {2, 2}}));
}

TEST(RoadPath, EndTieGoesToTheLaterSegmentAtEveryScale) {
  // The end point is nearest to L, which the path passes twice: once coming down from A and once
  // coming back from the dead end R (the end edge is R->L, the twin nearer to the start). The
  // later passage wins at any scale, also where the two distances are thousands of metres.
  const char* drawing =
      "    A---B\n"
      "    |\n"
      "    L-R\n";
  for (float cell : {100.0f, 1000.0f}) {
    auto pf = loadNetwork(AsciiNetwork(drawing, cell));
    ASSERT_TRUE(pf);
    auto path = roadPath(*pf, {7.5f * cell, 0}, {2 * cell, 4.5f * cell});
    const float k = cell;
    EXPECT_EQ(path, (std::vector<Vec2>{{7.5f * k, 0}, {4 * k, 0}, {4 * k, 2 * k}, {6 * k, 2 * k}, {4 * k, 2 * k},
                                       {9.5f * k, -1}}))
        << "cell " << cell;
  }
}

TEST(RoadPath, LengthIsTheSumOfTheClippedSegments) {
  auto pf = loadNetwork(AsciiNetwork(
      "A-----B\n"
      "      |\n"
      "      |\n"
      "      C\n"));
  ASSERT_TRUE(pf);
  auto path = roadPath(*pf, {200, 30}, {590, 250});
  EXPECT_EQ(path, (std::vector<Vec2>{{200, 0}, {600, 0}, {600, 250}, {650, -1}}));
}

}  // namespace
