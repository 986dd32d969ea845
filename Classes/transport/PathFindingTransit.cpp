// Public-transport itineraries: direct rides first, then one more ride at a time up to four
// transfers; rides costed by their polyline and stops, grouped, ranked, the five best kept.

#include <algorithm>
#include <cmath>

#include "transport/PathFinding.h"
#include "transport/TransitRide.h"

using namespace planner;

namespace {

// Routes that ride the same number of stops for nearly the same cost (see setStrRouts); routes
// holds route ids.
struct Group {
  std::vector<int> routes;  // route ids
  int stop_count = 0;
  float cost = 0;
  int route = -1;  // the route whose vertices make the points
  // Inclusive vertex range of route from rideTime; v1 < v0 yields no points.
  int v0 = 0, v1 = -1;
};

// One ride between two stop indices with every route index serving it, and the rides that may
// follow it (none for the last ride). After vwf_sort, len is this ride's cheapest variant cost
// alone, not that of the rides after it.
struct Way {
  int from = -1, to = -1;   // stop indices
  std::vector<int> routes;  // route indices
  std::vector<Way> next;
  float len = 0;
  std::vector<Group> variants;
};

// A leg while itineraries are enumerated: polylines are copied only for the itineraries kept.
struct LegRef {
  int from = -1, to = -1;  // stop ids, -1 for the journey's ends
  Vec2 a, b;               // a walk's ends
  // Points into the tree built by TransitSearch, so that tree must outlive the kept itineraries
  // until TreePrinter::result copies them; null for a walk.
  const Way* ride = nullptr;
  float cost = 0;
};

struct Kept {
  float total;
  std::vector<LegRef> legs;
};

// Searches for ride trees from a boarding stop to to_, a stop index. depth counts the rides before
// the current one; mark_, marked_ and reach_ are shared by every recursion level of one query.
class TransitSearch {
 public:
  TransitSearch(const PlannerData& d, int to) : d_(d), to_(to) {}

  // Built when the first direct rides fail, so that a direct query does not pay for it.
  void buildReach() {
    // Runs at most once per search; reach_[0] is never filled.
    if (!reach_[1].empty()) return;
    const PlannerData& d = d_;
    const int to = to_;
    const size_t S = d.stops.size(), R = d.routes.size();
    for (int k = 0; k < kMaxDepth; ++k) mark_[k].assign(S, 0);
    // reach_[K][s]: whether an itinerary of at most K rides could start at s, judged from route
    // membership alone. Wider than the search, so a stop it rules out would have found nothing;
    // skipping it changes no result and spares the search the hopeless parts of the city.
    std::vector<char> routeOk(R, 0);
    // routeOk begins as the routes serving the destination or a stop near it.
    auto markRoutes = [&](int s) {
      for (int r : d.stops[s].routes) routeOk[r] = 1;
    };
    markRoutes(to);
    for (int n : d.stops[to].near_stops) markRoutes(n);
    auto boardable = [&](int x) {
      auto any = [&](int b) {
        for (int r : d.stops[b].routes)
          if (routeOk[r]) return true;
        return false;
      };
      if (any(x)) return true;
      for (int m : d.stops[x].near_stops)
        if (any(m)) return true;
      return false;
    };
    // Each level adds routes passing any stop of the level below: a route that misses the
    // destination but stops at a stop set in reach_[1] makes its stops, and stops near them, true
    // in reach_[2].
    for (int K = 1; K <= kMaxDepth; ++K) {
      if (K > 1) {
        for (size_t r = 0; r < R; ++r) {
          if (routeOk[r]) continue;
          for (int s : d.routes[r].stops)
            if (reach_[K - 1][s]) {
              routeOk[r] = 1;
              break;
            }
        }
      }
      reach_[K].assign(S, 0);
      for (size_t s = 0; s < S; ++s) reach_[K][s] = boardable(static_cast<int>(s));
    }
  }

  // Keeps routes serving both a and b for which ridePair finds a ride, drops those whose id is
  // already in used and adds the rest, so a route id serves at most one ride among the Ways
  // sharing that list. Going backward keeps erase from shifting entries not yet checked. The ends
  // are set even when it returns false.
  bool FindBSWay(int a, int b, Way* way, std::vector<int>* used) const {
    way->from = a;
    way->to = b;
    std::vector<int> cand;
    const auto& bRoutes = d_.stops[b].routes;
    for (int r : d_.stops[a].routes) {
      if (std::find(bRoutes.begin(), bRoutes.end(), r) == bRoutes.end()) continue;
      int i, j;
      if (!ridePair(d_.routes[r], a, b, &i, &j)) continue;
      cand.push_back(r);
    }
    for (int k = static_cast<int>(cand.size()) - 1; k >= 0; --k) {
      int id = d_.routes[cand[k]].id;
      if (index_of_vec(id, *used))
        cand.erase(cand.begin() + k);
      else
        used->push_back(id);
    }
    if (cand.empty()) return false;
    way->routes = std::move(cand);
    return true;
  }

  std::vector<Way> FindBusStopWay(int from, int depth, std::vector<int>* used) {
    std::vector<Way> result;
    const vwf_stop& f = d_.stops[from];
    const vwf_stop& t = d_.stops[to_];
    // At depth 0 reach_ is not built yet, and the || keeps it from being read.
    if (depth == 0 || reach_[1][from]) {
      auto direct = [&](int a, int b) {
        Way w;
        if (FindBSWay(a, b, &w, used)) result.push_back(std::move(w));
      };
      if (f.id != t.id) direct(from, to_);
      for (int n : t.near_stops)
        if (d_.stops[n].id != f.id) direct(from, n);
      for (int m : f.near_stops)
        for (int n : t.near_stops)
          if (m != n && m != to_ && n != from) direct(m, n);
      for (int m : f.near_stops)
        if (m != to_) direct(m, to_);
    }
    if (!result.empty() || depth >= kMaxDepth) return result;
    if (depth == 0) {
      buildReach();
      if (!reach_[kMaxDepth][from]) return result;
    }
    // At depth 0 the passes run r = kMaxDepth down to 1, fewest rides first: with r = kMaxDepth
    // the transfer stop needs reach_[1] and the sub-search at depth kMaxDepth tries direct rides
    // only, two rides in all; each lower r allows one more. A deeper call makes a single pass with
    // r = depth + 1.
    int firstPass = depth == 0 ? kMaxDepth : depth + 1;
    int lastPass = depth == 0 ? 1 : depth + 1;
    for (int r = firstPass; r >= lastPass; --r) {
      // Each number of transfers starts afresh: stops tried while looking for fewer transfers
      // are tried again, at every stage, when one more is allowed.
      if (depth == 0)
        for (int k = 0; k < kMaxDepth; ++k) {
          for (int s : marked_[k]) mark_[k][s] = 0;
          marked_[k].clear();
        }
      rideFrom(from, depth, r, used, &result);
      // Depth 0 stops at the first pass that found anything, boarding at from itself before its
      // near stops.
      if (depth == 0 && !result.empty()) return result;
      for (int m : f.near_stops) rideFrom(m, depth, r, used, &result);
      if (depth == 0 && !result.empty()) return result;
    }
    return result;
  }

 private:
  // Each stop after board on an unused route is tried as a transfer once per pass at this depth,
  // and recursed into only when reach_ says the kMaxDepth - r + 1 remaining rides could finish
  // from it. The sub-search fills a fresh used list, which then keeps the first ride off routes
  // used after the transfer.
  void rideFrom(int board, int depth, int r, std::vector<int>* used, std::vector<Way>* result) {
    for (int ri : d_.stops[board].routes) {
      const vwf_route& route = d_.routes[ri];
      if (index_of_vec(route.id, *used)) continue;
      auto first = std::find(route.stops.begin(), route.stops.end(), board);
      if (first == route.stops.end()) continue;
      for (auto it = first + 1; it != route.stops.end(); ++it) {
        int s = *it;
        if (mark_[depth][s]) continue;
        if (reach_[kMaxDepth - r + 1][s]) {
          std::vector<int> fresh;
          std::vector<Way> sub = FindBusStopWay(s, r, &fresh);
          if (!sub.empty()) {
            Way w;
            if (FindBSWay(board, s, &w, &fresh)) {
              w.next = std::move(sub);
              result->push_back(std::move(w));
            }
          }
        }
        // Marked even when reach_ ruled it out, so it is not checked again at this depth in this
        // pass.
        mark_[depth][s] = 1;
        marked_[depth].push_back(s);
      }
    }
  }

  const PlannerData& d_;
  int to_;
  std::vector<char> mark_[kMaxDepth];
  std::vector<int> marked_[kMaxDepth];
  std::vector<char> reach_[kMaxDepth + 1];
};

// Costs each route as ride time plus kStopTime per stop, both ends counted, and groups routes with
// equal stop counts whose costs truncate to a zero difference: 100.4 and 100.9 share a group,
// 100.4 and 101.5 do not. A group keeps its first route's cost and vertices. Returns the cheapest
// group's cost, 0 for none.
float setStrRouts(const PlannerData& d, Way* way) {
  std::vector<Group> groups;
  for (int ri : way->routes) {
    const vwf_route& r = d.routes[ri];
    int i = 0, j = 0;
    // FindBSWay kept only routes for which this call succeeds, so its result is not needed here.
    ridePair(r, way->from, way->to, &i, &j);
    int v0, v1;
    float t = rideTime(r, i, j, &v0, &v1);
    int k = j - i + 1;
    float cost = t + kStopTime * static_cast<float>(k);
    Group* same = nullptr;
    for (Group& g : groups)
      if (g.stop_count == k && std::trunc(g.cost - cost) == 0) {
        same = &g;
        break;
      }
    if (same) {
      same->routes.push_back(r.id);
    } else {
      Group g;
      g.routes = {r.id};
      g.stop_count = k;
      g.cost = cost;
      g.route = ri;
      g.v0 = v0;
      g.v1 = v1;
      groups.push_back(std::move(g));
    }
  }
  std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.cost < b.cost; });
  way->variants.insert(way->variants.end(), groups.begin(), groups.end());
  return groups.empty() ? 0.0f : groups.front().cost;
}

// Sorts the children before each level, each level by its own ride cost; equal costs keep
// discovery order.
float vwf_sort(const PlannerData& d, std::vector<Way>* level) {
  for (Way& w : *level) {
    w.len = 0;
    if (!w.next.empty()) vwf_sort(d, &w.next);
    w.len = setStrRouts(d, &w);
  }
  std::stable_sort(level->begin(), level->end(), [](const Way& a, const Way& b) { return a.len < b.len; });
  return level->empty() ? 0.0f : level->front().len;
}

// Turns every root-to-leaf chain of the tree into an itinerary: walk to the boarding stop, ride,
// walk between stops, and so on, then the walk to the end point. prefix_ is the chain so far;
// kept_ holds the cheapest kItinerariesKept, sorted by total.
class TreePrinter {
 public:
  TreePrinter(const PlannerData& d, Vec2 start, Vec2 end) : d_(d), start_(start), end_(end) {}

  void print(const std::vector<Way>& tree) {
    for (const Way& w : tree) {
      size_t mark = prefix_.size();
      // The first ride walks from the start point; a later one from its predecessor's end stop,
      // prefix_.back() being that ride's leg.
      if (prefix_.empty())
        walk(-1, d_.stops[w.from].id, start_, pos(w.from));
      else
        walk(prefix_.back().to, d_.stops[w.from].id, pos(d_.findStop(prefix_.back().to)), pos(w.from));
      LegRef ride;
      ride.from = d_.stops[w.from].id;
      ride.to = d_.stops[w.to].id;
      ride.ride = &w;
      ride.cost = w.len;
      prefix_.push_back(ride);
      if (w.next.empty()) {
        walk(d_.stops[w.to].id, -1, pos(w.to), end_);
        offer();
      } else {
        print(w.next);
      }
      // Drops this Way's walk and ride legs before its sibling is tried.
      prefix_.resize(mark);
    }
  }

  // Ride legs take the cheapest variant's routes and its vertices v0..v1 inclusive; a walk gets
  // its two ends; leg_no counts from 0 within each itinerary.
  std::vector<sort_vec_routs> result() const {
    std::vector<sort_vec_routs> out;
    for (const Kept& k : kept_) {
      sort_vec_routs it;
      it.total = k.total;
      for (const LegRef& l : k.legs) {
        vwf_way_res leg;
        leg.leg_no = static_cast<int>(it.legs.size());
        leg.from = l.from;
        leg.to = l.to;
        leg.cost = l.cost;
        if (l.ride) {
          const Group& g = l.ride->variants.front();
          leg.routes = g.routes;
          leg.stop_count = g.stop_count;
          const auto& geom = d_.routes[g.route].geometry;
          if (g.v1 >= g.v0) leg.points.assign(geom.begin() + g.v0, geom.begin() + g.v1 + 1);
        } else {
          leg.points = {l.a, l.b};
        }
        it.legs.push_back(std::move(leg));
      }
      out.push_back(std::move(it));
    }
    return out;
  }

 private:
  Vec2 pos(int s) const { return {d_.stops[s].x, d_.stops[s].y}; }

  void walk(int from, int to, Vec2 a, Vec2 b) {
    float t = lenght(a, b) / kWalkSpeed;
    // A walk whose time does not exceed kShortestWalk is left out; because the test is negated, a
    // NaN time is left out too.
    if (!(t > kShortestWalk)) return;
    LegRef l;
    l.from = from;
    l.to = to;
    l.a = a;
    l.b = b;
    l.cost = t;
    prefix_.push_back(l);
  }

  // A finished itinerary: prefix_ holds all its legs, the end walk included.
  void offer() {
    float total = 0;
    for (const LegRef& l : prefix_) total += l.cost;
    // Equal totals keep the order of discovery, as a stable sort of every itinerary would.
    if (kept_.size() == kItinerariesKept && !(total < kept_.back().total)) return;
    // upper_bound puts a new total after equal ones: with kept totals 10 and 20, a new 20 goes
    // third.
    auto at = std::upper_bound(kept_.begin(), kept_.end(), total, [](float v, const Kept& k) { return v < k.total; });
    kept_.insert(at, Kept{total, prefix_});
    if (kept_.size() > kItinerariesKept) kept_.pop_back();
  }

  const PlannerData& d_;
  Vec2 start_, end_;
  std::vector<LegRef> prefix_;
  std::vector<Kept> kept_;
};

}  // namespace

// Finds the stops nearest each point by a full scan, where the lowest index wins a tie. It returns
// false with out empty when there are no stops or no ride tree.
bool PathFinding::SearchPutRoutes(std::vector<sort_vec_routs>* out, Vec2 start, Vec2 end) {
  out->clear();
  const float dist = lenght(start, end);
  auto walkOnly = [&] {
    vwf_way_res leg;
    leg.points = {start, end};
    // Seconds like every other leg, not the distance.
    leg.cost = dist / kWalkSpeed;
    out->push_back({leg.cost, {leg}});
    return true;
  };
  if (dist < kWalkOnlyLimit) return walkOnly();
  const PlannerData& d = data_;
  int s = -1, e = -1;
  float ds = 0, de = 0;
  for (size_t i = 0; i < d.stops.size(); ++i) {
    Vec2 p{d.stops[i].x, d.stops[i].y};
    float a = lenght(p, start), b = lenght(p, end);
    if (s < 0 || a < ds) {
      s = static_cast<int>(i);
      ds = a;
    }
    if (e < 0 || b < de) {
      e = static_cast<int>(i);
      de = b;
    }
  }
  if (s < 0) return false;
  if (s == e) return walkOnly();  // one stop serves both points: riding cannot help
  TransitSearch search(d, e);
  // Shared by the top-level rides only; sub-searches below a transfer start their own lists.
  std::vector<int> used;
  std::vector<Way> tree = search.FindBusStopWay(s, 0, &used);
  if (tree.empty()) return false;
  vwf_sort(d, &tree);
  TreePrinter printer(d, start, end);
  // The kept legs point into tree, so result() must run while tree is in scope, as it does here.
  printer.print(tree);
  *out = printer.result();
  return true;
}

// The legs of every itinerary go into path one after another, with nothing marking the joins
// except leg numbers restarting. SearchPutRoutes's result is not needed, since an empty list
// leaves path_count at 0.
bool PathFinding::SearchRout(float x1, float y1, float x2, float y2) {
  path.clear();
  path_count = 0;
  std::vector<sort_vec_routs> its;
  SearchPutRoutes(&its, {x1, y1}, {x2, y2});
  for (auto& it : its)
    for (auto& leg : it.legs) path.push_back(std::move(leg));
  path_count = static_cast<int>(path.size());
  return path_count > 0;
}
