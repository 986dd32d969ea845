// Planner speed on the synthetic city: load time and resident memory, road queries (short and long)
// for the product, the step-by-step reference and Boost.Graph's Dijkstra on the same edge graph, and
// transit queries by kind (direct, one transfer, three transfers, unreachable) for the product and
// the reference. Each benchmark reports the median and the 95th percentile of its queries.
//
//   build/bench_planner [--scale=S] [--queries=N] [--benchmark_filter=...]
// Queries ending on the unreachable island are about 10 s each for the reference on the large city:
// time them with --queries=10 --benchmark_filter=TransitUnreachable.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "citykit/AsciiNetwork.h"
#include "citykit/SynthCity.h"
#include "citykit/SynthTransitIsland.h"
#include "core/SQDB.h"
#include "tests/transport/ReferencePlanner.h"
#include "transport/PathFinding.h"

namespace {

// Read by city() on its first call, so main must parse --scale before any benchmark runs.
int gScale = 870;  // about 250 000 graph rows; 135 gives about 40 000
int gQueries = 100;

// Reads the VmRSS line of /proc/self/status. std::stol skips the leading spaces and stops at "
// kB". Returns 0 when the file or line is absent.
long residentKb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

struct City {
  SQDB db;
  std::unique_ptr<PathFinding> pf;
  citykit::SynthCity model;
  double loadSeconds = 0;
  long loadKb = 0;
};

// Built once, on the first call. The graph, transit and island are written to an in-memory
// database in one transaction, then PreloadData is timed on its own. Resident growth is measured
// only around the load, so building the database is not counted. A summary line goes to stderr.
City& city() {
  static City* c = [] {
    auto* c = new City;
    c->model = citykit::makeSynthCity(gScale, 1);
    c->db.openPath(":memory:");
    citykit::createPlannerTables(c->db);
    c->db.executeSimpleQuery("BEGIN");
    citykit::writeSynthGraph(c->db, c->model);
    citykit::writeSynthTransport(c->db, c->model);
    citykit::addTransitIsland(c->db, c->model);
    c->db.executeSimpleQuery("COMMIT");
    long before = residentKb();
    auto t0 = std::chrono::steady_clock::now();
    c->pf = std::make_unique<PathFinding>();
    c->pf->PreloadData(c->db);
    c->loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c->loadKb = residentKb() - before;
    std::fprintf(stderr, "scale %d: %d graph rows, %zu stops, %zu routes; load %.3f s, +%ld KB resident\n", gScale,
                 c->pf->countOpen, c->pf->Data().stops.size(), c->pf->Data().routes.size(), c->loadSeconds,
                 c->loadKb);
    return c;
  }();
  return *c;
}

// Takes its own copy and sorts it. With 100 queries the median is index 50 and the 95th percentile
// is index min(99, 95) = 95. With 10 queries they are indexes 5 and 9. An empty list sets no
// counters.
void percentiles(benchmark::State& state, std::vector<double> ms) {
  if (ms.empty()) return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  state.counters["queries"] = static_cast<double>(ms.size());
}

template <class F>
double timeMs(F f) {
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Random pairs of points on the map whose straight distance lies in [lo, hi).
std::vector<std::pair<Vec2, Vec2>> pairs(float lo, float hi, int n, uint32_t seed) {
  // Rejection sampling: pairs whose distance falls outside the band are dropped. After n * 1000
  // tries the function returns whatever it has, which may be fewer than n.
  const auto& m = city().model;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> x(0, static_cast<float>(m.width)), y(0, static_cast<float>(m.height));
  std::vector<std::pair<Vec2, Vec2>> out;
  for (int tries = 0; static_cast<int>(out.size()) < n && tries < n * 1000; ++tries) {
    Vec2 a{x(rng), y(rng)}, b{x(rng), y(rng)};
    float d = lenght(a, b);
    if (d >= lo && d < hi) out.push_back({a, b});
  }
  return out;
}

std::vector<std::pair<Vec2, Vec2>> shortTrips() {
  // The short band is [1000, heuristic_rasst) and the long band below is [heuristic_rasst, 1e9).
  // Each set is built once, so the product, the Boost and the reference benchmarks all see the
  // same trips.
  static auto v = pairs(1000, city().pf->heuristic_rasst, gQueries, 1);
  return v;
}
std::vector<std::pair<Vec2, Vec2>> longTrips() {
  static auto v = pairs(city().pf->heuristic_rasst, 1e9f, gQueries, 2);
  return v;
}

// Times a fresh PreloadData three times. resident_MB comes from the first load in city(), not from
// these.
void BM_Load(benchmark::State& state) {
  City& c = city();
  for (auto _ : state) {
    PathFinding pf;
    pf.PreloadData(c.db);
    benchmark::DoNotOptimize(pf.countOpen);
  }
  state.counters["rows"] = c.pf->countOpen;
  state.counters["resident_MB"] = static_cast<double>(c.loadKb) / 1024.0;
}
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);

// Times only the product's SearchPut2 per trip. ms is cleared each iteration, so the percentiles
// describe the last pass.
void roadProduct(benchmark::State& state, const std::vector<std::pair<Vec2, Vec2>>& trips) {
  PathFinding& pf = *city().pf;
  std::vector<double> ms;
  for (auto _ : state) {
    ms.clear();
    for (auto& [a, b] : trips)
      ms.push_back(timeMs([&] {
        std::vector<Vec2> out;
        pf.SearchPut2(&out, a, b);
        benchmark::DoNotOptimize(out.data());
      }));
  }
  percentiles(state, ms);
}

// Times the reference. It then runs the product untimed on the same trip and counts the trips
// whose point lists differ.
void roadReference(benchmark::State& state, const std::vector<std::pair<Vec2, Vec2>>& trips) {
  PathFinding& pf = *city().pf;
  reference::RoadPlanner ref(pf.Data(), pf.e_max_id, pf.heuristic_rasst);
  std::vector<double> ms;
  size_t differ = 0;
  for (auto _ : state) {
    ms.clear();
    for (auto& [a, b] : trips) {
      reference::RoadResult r;
      ms.push_back(timeMs([&] { r = ref.searchPut2(a, b); }));
      std::vector<Vec2> out;
      pf.SearchPut2(&out, a, b);
      differ += out != r.points;
    }
  }
  percentiles(state, ms);
  state.counters["differ"] = static_cast<double>(differ);
}

// Boost.Graph's Dijkstra over the same line graph: a vertex per edge, an arc to each neighbour
// weighted by the cost of entering it, stopped when the goal edge is settled.
struct BoostGraph {
  using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                      boost::property<boost::edge_weight_t, float>>;
  Graph g;
  // One vertex per planner edge, with an arc to each neighbour weighted by that neighbour's cost.
  // A path s→n→e therefore weighs cost(n) + cost(e), which is why cost() adds the start edge's
  // cost.
  explicit BoostGraph(const PlannerData& d) : g(d.edges.size()) {
    for (size_t e = 0; e < d.edges.size(); ++e)
      for (int n : d.neighborsOf(static_cast<int>(e))) boost::add_edge(e, n, d.edges[n].cost, g);
  }
  struct Found {};
  // Dijkstra examines a vertex only once its distance is final. Throwing Found at the goal ends
  // the search early with dist[e] already settled.
  struct Stop : boost::default_dijkstra_visitor {
    size_t goal;
    explicit Stop(size_t goal) : goal(goal) {}
    void examine_vertex(size_t v, const Graph&) {
      if (v == goal) throw Found{};
    }
  };
  // Cost of the cheapest path from edge s to edge e, start edge included; -1 when unreachable.
  float cost(int s, int e, const PlannerData& d, std::vector<float>& dist, std::vector<size_t>& pred) {
    // The caller's buffers are reused across queries and refilled for each one.
    dist.assign(boost::num_vertices(g), std::numeric_limits<float>::max());
    pred.resize(boost::num_vertices(g));
    try {
      boost::dijkstra_shortest_paths(g, static_cast<size_t>(s),
                                     boost::distance_map(dist.data()).predecessor_map(pred.data()).visitor(Stop(e)));
    } catch (Found&) {
    }
    if (dist[e] == std::numeric_limits<float>::max()) return -1;
    return dist[e] + d.edges[s].cost;
  }
};

// The graph is built once, outside the timing. Each query times the nearest-edge lookup and
// Dijkstra together. The product is then run untimed, and its cost above Dijkstra's is recorded: 1
// 100 against 1 000 gives 0.10, shown as 10 %. Queries with s == e or a non-positive cost are left
// out of that comparison.
void roadBoost(benchmark::State& state, const std::vector<std::pair<Vec2, Vec2>>& trips) {
  PathFinding& pf = *city().pf;
  static BoostGraph bg(pf.Data());
  std::vector<float> dist;
  std::vector<size_t> pred;
  std::vector<double> ms, above;
  for (auto _ : state) {
    ms.clear();
    above.clear();
    for (auto& [a, b] : trips) {
      int s = -1, e = -1;
      float c = 0;
      // The nearest edges are part of every query, as in the planner's own time.
      ms.push_back(timeMs([&] {
        pf.GetBest(a, b, &s, &e);
        c = bg.cost(s, e, pf.Data(), dist, pred);
      }));
      std::vector<Vec2> out;
      pf.SearchPut2(&out, a, b);
      if (c > 0 && pf.lastCost > 0 && s != e) above.push_back(pf.lastCost / c - 1.0);
    }
  }
  percentiles(state, ms);
  if (!above.empty()) {
    std::sort(above.begin(), above.end());
    state.counters["planner_above_pct_median"] = 100 * above[above.size() / 2];
    state.counters["planner_above_pct_max"] = 100 * above.back();
  }
}

void BM_RoadShort_Product(benchmark::State& s) { roadProduct(s, shortTrips()); }
void BM_RoadShort_Boost(benchmark::State& s) { roadBoost(s, shortTrips()); }
void BM_RoadShort_Reference(benchmark::State& s) { roadReference(s, shortTrips()); }
void BM_RoadLong_Product(benchmark::State& s) { roadProduct(s, longTrips()); }
void BM_RoadLong_Boost(benchmark::State& s) { roadBoost(s, longTrips()); }
void BM_RoadLong_Reference(benchmark::State& s) { roadReference(s, longTrips()); }
// Each benchmark makes one pass over its trips.
BENCHMARK(BM_RoadShort_Product)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoadShort_Boost)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoadShort_Reference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoadLong_Product)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoadLong_Boost)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RoadLong_Reference)->Unit(benchmark::kMillisecond)->Iterations(1);

// Transit queries sorted by what the product answers: the rides of the best itinerary.
std::map<int, std::vector<std::pair<Vec2, Vec2>>>& transitKinds() {
  // Sorts random stop-to-stop queries by the number of rides in the product's best itinerary, with
  // 0 when SearchPutRoutes finds none. Up to gQueries are kept per count. Only the counts 0, 1, 2
  // and 4 decide when to stop, and the loop also ends after gQueries * 400 tries. Endpoints sit 20
  // units off the stops. Pairs closer than kWalkOnlyLimit are skipped.
  static std::map<int, std::vector<std::pair<Vec2, Vec2>>> kinds = [] {
    std::map<int, std::vector<std::pair<Vec2, Vec2>>> k;
    PathFinding& pf = *city().pf;
    const auto& stops = pf.Data().stops;
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> pick(0, stops.size() - 1);
    // The last stop is taken as the island's.
    const vwf_stop& island = stops.back();
    for (int i = 0; i < gQueries * 400; ++i) {
      bool full = true;
      for (int rides : {0, 1, 2, 4}) full = full && static_cast<int>(k[rides].size()) >= gQueries;
      if (full) break;
      const vwf_stop& s = stops[pick(rng)];
      // Every tenth query ends on the island that no route of the city reaches.
      const vwf_stop& e = i % 10 == 0 ? island : stops[pick(rng)];
      Vec2 a{s.x + 20, s.y + 20}, b{e.x - 20, e.y + 20};
      if (lenght(a, b) < planner::kWalkOnlyLimit) continue;
      std::vector<sort_vec_routs> its;
      int rides = 0;
      if (pf.SearchPutRoutes(&its, a, b))
        for (auto& leg : its[0].legs) rides += !leg.routes.empty();
      auto& v = k[rides];
      if (static_cast<int>(v.size()) < gQueries) v.push_back({a, b});
    }
    return k;
  }();
  return kinds;
}

// operator[] yields an empty list for a count never seen, and then no counters are set. In
// reference mode the product runs untimed, and itineraries that are not equal are counted.
void transit(benchmark::State& state, int rides, bool product) {
  auto& v = transitKinds()[rides];
  PathFinding& pf = *city().pf;
  reference::TransitPlanner ref(pf.Data());
  std::vector<double> ms;
  size_t differ = 0;
  for (auto _ : state) {
    ms.clear();
    for (auto& [a, b] : v) {
      std::vector<sort_vec_routs> out, other;
      if (product) {
        ms.push_back(timeMs([&] { pf.SearchPutRoutes(&out, a, b); }));
      } else {
        ms.push_back(timeMs([&] { ref.searchPutRoutes(&other, a, b); }));
        pf.SearchPutRoutes(&out, a, b);
        differ += !(out == other);
      }
    }
  }
  percentiles(state, ms);
  if (!product) state.counters["differ"] = static_cast<double>(differ);
}

// The ride counts are 1 for direct, 2 for one transfer, 4 for three transfers and 0 for
// unreachable.
void BM_TransitDirect_Product(benchmark::State& s) { transit(s, 1, true); }
void BM_TransitOneTransfer_Product(benchmark::State& s) { transit(s, 2, true); }
void BM_TransitThreeTransfers_Product(benchmark::State& s) { transit(s, 4, true); }
void BM_TransitUnreachable_Product(benchmark::State& s) { transit(s, 0, true); }
void BM_TransitDirect_Reference(benchmark::State& s) { transit(s, 1, false); }
void BM_TransitOneTransfer_Reference(benchmark::State& s) { transit(s, 2, false); }
void BM_TransitThreeTransfers_Reference(benchmark::State& s) { transit(s, 4, false); }
void BM_TransitUnreachable_Reference(benchmark::State& s) { transit(s, 0, false); }
BENCHMARK(BM_TransitDirect_Product)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TransitOneTransfer_Product)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TransitThreeTransfers_Product)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TransitUnreachable_Product)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TransitDirect_Reference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TransitOneTransfer_Reference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TransitThreeTransfers_Reference)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TransitUnreachable_Reference)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Removes --scale and --queries, which the library does not know, and passes the remaining
// arguments on to benchmark::Initialize.
int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scale=", 8) == 0)
      gScale = std::atoi(argv[i] + 8);
    else if (std::strncmp(argv[i], "--queries=", 10) == 0)
      gQueries = std::atoi(argv[i] + 10);
    else
      rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
