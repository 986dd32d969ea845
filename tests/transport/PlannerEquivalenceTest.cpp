// The planner against the step-by-step reference, and its short-trip costs against Boost.Graph's
// Dijkstra, on generated cities. The city of about 40 000 graph rows runs in the plain build only
// (the reference's linear scans take minutes under the sanitizers); a smaller city runs in both.
// The city of about 250 000 rows is compared in bench/planner.cpp (its "differ" counters).

#include <gtest/gtest.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <random>

#include "citykit/SynthCity.h"
#include "citykit/SynthTransitIsland.h"
#include "transport/PlannerFixture.h"
#include "transport/ReferencePlanner.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct Generated {
  citykit::SynthCity model;
  std::unique_ptr<SQDB> db;
  PathFinding pf;
};

std::unique_ptr<Generated> generate(int scale) {
  auto g = std::make_unique<Generated>();
  g->model = citykit::makeSynthCity(scale, 1);
  g->db = plannerDatabase();
  if (!g->db) return nullptr;
  g->db->executeSimpleQuery("BEGIN");
  citykit::writeSynthGraph(*g->db, g->model);
  if (!citykit::writeSynthTransport(*g->db, g->model) || !citykit::addTransitIsland(*g->db, g->model)) return nullptr;
  g->db->executeSimpleQuery("COMMIT");
  g->pf.PreloadData(*g->db);
  return g;
}

using BoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                         boost::property<boost::edge_weight_t, float>>;

// The line graph: a vertex per edge, an arc to each neighbour weighted by the cost of entering it.
BoostGraph lineGraph(const PlannerData& d) {
  BoostGraph g(d.edges.size());
  for (size_t v = 0; v < d.edges.size(); ++v)
    for (int n : d.neighborsOf(static_cast<int>(v))) boost::add_edge(v, n, d.edges[n].cost, g);
  return g;
}

// Cheapest cost from edge s to edge e (the start edge's own cost included).
float boostCost(const BoostGraph& g, const PlannerData& d, int s, int e) {
  std::vector<float> dist(d.edges.size());
  boost::dijkstra_shortest_paths(g, static_cast<size_t>(s), boost::distance_map(dist.data()));
  if (dist[e] == std::numeric_limits<float>::max()) return -1;
  return dist[e] + d.edges[s].cost;
}

void compareRoads(Generated& g, int queries, float rasst, bool checkBoost) {
  PathFinding& pf = g.pf;
  pf.heuristic_rasst = rasst;
  reference::RoadPlanner ref(pf.Data(), pf.e_max_id, rasst);
  BoostGraph graph = lineGraph(pf.Data());
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> x(0, static_cast<float>(g.model.width)), y(0, static_cast<float>(g.model.height));
  int found = 0;
  for (int q = 0; q < queries; ++q) {
    Vec2 a{x(rng), y(rng)}, b{x(rng), y(rng)};
    std::vector<Vec2> out;
    pf.SearchPut2(&out, a, b);
    reference::RoadResult r = ref.searchPut2(a, b);
    ASSERT_EQ(out, r.points) << "query " << q;
    EXPECT_EQ(pf.lastCost, r.cost);
    found += out.size() > 2;
    int s, e;
    pf.GetBest(a, b, &s, &e);
    if (checkBoost && s != e && out.size() > 2 && pf.lastEdgeIds.size() > 1) {
      float best = boostCost(graph, pf.Data(), s, e);
      EXPECT_NEAR(pf.lastCost, best, best * 1e-5f) << "query " << q;
    }
  }
  EXPECT_GT(found, queries * 9 / 10);
}

void compareTransit(Generated& g, int queries, int islandQueries) {
  PathFinding& pf = g.pf;
  reference::TransitPlanner ref(pf.Data());
  const auto& stops = pf.Data().stops;
  std::mt19937 rng(5);
  std::uniform_int_distribution<size_t> pick(0, stops.size() - 3);  // the last two are the island
  std::uniform_real_distribution<float> jitter(-150, 150);
  int rides[6] = {};
  for (int q = 0; q < queries + islandQueries; ++q) {
    const vwf_stop& s = stops[pick(rng)];
    const vwf_stop& e = q < queries ? stops[pick(rng)] : stops.back();
    Vec2 a{s.x + jitter(rng), s.y + jitter(rng)}, b{e.x + jitter(rng), e.y + jitter(rng)};
    std::vector<sort_vec_routs> mine, theirs;
    bool ok = pf.SearchPutRoutes(&mine, a, b);
    EXPECT_EQ(ok, ref.searchPutRoutes(&theirs, a, b));
    ASSERT_EQ(mine, theirs) << "query " << q;
    int n = 0;
    if (ok)
      for (const auto& leg : mine[0].legs) n += !leg.routes.empty();
    ++rides[std::min(n, 5)];
  }
  // Every kind of answer occurred: none, walk only (0 rides) included, direct and with transfers.
  EXPECT_GE(rides[0], islandQueries);
  EXPECT_GT(rides[1], 0);
  EXPECT_GT(rides[2], 0);
}

TEST(PlannerEquivalence, SmallGeneratedCity) {
  auto g = generate(20);
  ASSERT_TRUE(g);
  EXPECT_GT(g->pf.countOpen, 5000);
  compareRoads(*g, kSanitized ? 30 : 150, 20000, true);
  compareRoads(*g, kSanitized ? 20 : 100, 1500, false);
  compareTransit(*g, kSanitized ? 60 : 300, kSanitized ? 1 : 5);
}

TEST(PlannerEquivalence, GeneratedCityOfFortyThousandRows) {
  if (kSanitized) GTEST_SKIP() << "plain build only: the reference takes minutes under the sanitizers";
  auto g = generate(140);
  ASSERT_TRUE(g);
  EXPECT_GT(g->pf.countOpen, 38000);
  EXPECT_LT(g->pf.countOpen, 45000);
  EXPECT_GT(g->pf.Data().stops.size(), 3000u);
  EXPECT_GT(g->pf.Data().routes.size(), 150u);
  compareRoads(*g, 60, 20000, true);
  compareRoads(*g, 40, 3000, false);  // long trips with the distance estimate
  compareTransit(*g, 300, 5);
}

}  // namespace
