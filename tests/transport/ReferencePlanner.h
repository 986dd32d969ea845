/*
 * Holds separate, deliberately simple versions of the road and transit searches, for equivalence
 * tests against the product. RoadPlanner picks the forward edges nearest the two points and runs a
 * best-first search over the edge graph, with open and closed maps scanned linearly. It then
 * rebuilds the point list from the goal back to the start. TransitPlanner builds a tree of rides
 * between stops up to four levels deep, prices and sorts each level, then flattens the tree into
 * itineraries sorted by total time. Both only read the PlannerData they reference, which must
 * outlive them.
 */
#pragma once
// The planner's searches written step by step in the plainest form: open and closed sets as maps
// keyed by edge id scanned linearly for the best node, levels and used lists walked in order, every
// itinerary built in full and then sorted. Slow on purpose; the product must give identical output.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "transport/PlannerTypes.h"
#include "transport/TransitRide.h"

namespace reference {

struct RoadResult {
  std::vector<Vec2> points;  // thinned, with the end record
  std::vector<int> edgeIds;  // edges of a general search, start first
  float cost = -1;           // g of the goal
};

class RoadPlanner {
 public:
  // e_max_id is the twin offset, and heuristic_rasst is the straight-line distance above which the
  // estimate is used.
  RoadPlanner(const PlannerData& d, int e_max_id, float heuristic_rasst)
      : d_(d), emax_(e_max_id), rasst_(heuristic_rasst) {}

  // The reverse edge of e has e's id plus the offset as its id, and a negative offset means there
  // are no twins.
  int twinOf(int e) const {
    if (emax_ < 0) return -1;
    return d_.findEdge(static_cast<int64_t>(d_.edges[e].id) + emax_);
  }

  // Takes the forward edges whose centres lie nearest to start and to end, and strict comparisons
  // keep the earliest one in forward order on ties. When the two edges differ, the start edge is
  // swapped for its twin if its first point is nearer the end than its last point is. The end edge
  // is swapped likewise if its first point is farther from the start than its last point is.
  void getBest(Vec2 start, Vec2 end, int* se, int* ee) const {
    int s = -1, e = -1;
    float bs = 0, be = 0;
    for (int idx : d_.forward) {
      Vec2 c{d_.edges[idx].c_x, d_.edges[idx].c_y};
      if (s < 0 || lenght(c, start) < bs) {
        s = idx;
        bs = lenght(c, start);
      }
      if (e < 0 || lenght(c, end) < be) {
        e = idx;
        be = lenght(c, end);
      }
    }
    if (s >= 0 && s != e) {
      auto gs = d_.geometry(s);
      if (twinOf(s) >= 0 && lenght(gs.front(), end) < lenght(gs.back(), end)) s = twinOf(s);
      auto ge = d_.geometry(e);
      if (twinOf(e) >= 0 && lenght(ge.front(), start) > lenght(ge.back(), start)) e = twinOf(e);
    }
    *se = s;
    *ee = e;
  }

  // Returns the clipped length, -1 when no edge was found, and 0 when the search runs out of
  // nodes. It also fills r with the edge ids and the goal cost.
  float searchPut(std::vector<Vec2>* out, Vec2 start, Vec2 end, RoadResult* r) const {
    bool heuristic = lenght(start, end) > rasst_;
    out->clear();
    int s, e;
    getBest(start, end, &s, &e);
    if (s < 0 || e < 0) return -1.0f;
    Vec2 pne = d_.geometry(e).front();
    // When start and end fall on one edge, its geometry is returned as it is if the edge is
    // two-way. The same happens if the end is not nearer the edge's first point than the start is.
    // Otherwise the search runs from the edge back to itself.
    if (s == e) {
      auto g = d_.geometry(s);
      bool copy = false;
      if (twinOf(s) >= 0)
        copy = true;
      else if (!(lenght(end, g.front()) < lenght(start, g.front())))
        copy = true;
      if (copy) {
        out->assign(g.begin(), g.end());
        r->edgeIds = {d_.edges[s].id};
        r->cost = d_.edges[s].cost;
        return Clipping(out, &start, &end, false);
      }
    }
    struct Node {
      int edge;
      Node* parent;
      float f = 0, g = 0, h = 0;
    };
    std::vector<std::unique_ptr<Node>> all;
    std::map<int, Node*> open, closed;  // keyed by edge id
    // g adds up edge costs from the start edge, with its own cost included.
    auto setAtr = [&](Node* n) {
      n->g = d_.edges[n->edge].cost;
      if (n->parent) n->g += n->parent->g;
      // The estimate is the straight-line distance in metres to the end edge's first point divided
      // by 60, and zero for trips within rasst_.
      n->h = heuristic ? lenght({d_.edges[n->edge].c_x, d_.edges[n->edge].c_y}, pne) / 60.0f : 0.0f;
      n->f = n->g + n->h;
    };
    all.push_back(std::make_unique<Node>(Node{s, nullptr}));
    Node* startNode = all.back().get();
    setAtr(startNode);
    open[d_.edges[s].id] = startNode;
    const int endId = d_.edges[e].id;
    Node* goal = nullptr;
    while (!goal) {
      Node* best = nullptr;
      float bestF = std::numeric_limits<float>::infinity();
      // The map is scanned in ascending id order with a strict comparison, so among equal f the
      // smallest edge id wins.
      for (auto& [id, n] : open)
        if (n->f < bestF) {
          bestF = n->f;
          best = n;
        }
      if (!best) return 0;
      open.erase(d_.edges[best->edge].id);
      closed[d_.edges[best->edge].id] = best;
      for (int nb : d_.neighborsOf(best->edge)) {
        int id = d_.edges[nb].id;
        // The end edge may be reached again even when closed, so a trip that starts and ends on
        // one edge can return to it.
        if (closed.count(id) && id != endId) continue;
        auto it = open.find(id);
        if (it == open.end()) {
          all.push_back(std::make_unique<Node>(Node{nb, best}));
          setAtr(all.back().get());
          open[id] = all.back().get();
          // The search stops when the end edge first enters the open set, not when it is taken
          // out. So goal->g is the cost through the node that reached it first.
          if (id == endId) goal = all.back().get();
        } else if (best->g + d_.edges[nb].cost < it->second->g) {
          it->second->parent = best;
          setAtr(it->second);
        }
      }
      if (open.empty()) return 0;
    }
    std::vector<int> ids;
    // Points are gathered from the goal back to the start, with each edge's points reversed, so
    // the list runs from the end to the start.
    for (Node* n = goal; n; n = n->parent) {
      auto g = d_.geometry(n->edge);
      for (int i = static_cast<int>(g.size()) - 1; i >= 0; --i) out->push_back(g[i]);
      ids.insert(ids.begin(), d_.edges[n->edge].id);
      // When the edge after the start is the start's own twin, the walk stops before it adds the
      // start edge, so that U-turn edge is left out.
      if (n->parent == startNode) {
        int64_t a = d_.edges[n->edge].id, b = d_.edges[startNode->edge].id;
        if (a == b + emax_ || b == a + emax_) break;
      }
    }
    r->edgeIds = ids;
    r->cost = goal->g;
    float len = Clipping(out, &start, &end, s == e);
    ThinPoints(out);
    return len;
  }

  // Removes a point when the next point lies within 0.01, keeping the later one. It then appends
  // the end record {length, -1}.
  RoadResult searchPut2(Vec2 start, Vec2 end) const {
    RoadResult r;
    std::vector<Vec2> pts;
    float len = searchPut(&pts, start, end, &r);
    for (size_t i = 0; i < pts.size();) {
      if (i + 1 < pts.size() && equal_points(&pts[i], &pts[i + 1], 0.01f))
        pts.erase(pts.begin() + static_cast<long>(i));
      else
        ++i;
    }
    r.points = pts;
    r.points.push_back({len, -1.0f});
    return r;
  }

 private:
  const PlannerData& d_;
  int emax_;
  float rasst_;
};

class TransitPlanner {
 public:
  // `keepLevelsAcrossPasses`: empty only the first level between the passes of the first call, so
  // that stops tried while looking for fewer transfers stay tried (the pruning the product drops).
  explicit TransitPlanner(const PlannerData& d, bool keepLevelsAcrossPasses = false)
      : d_(d), keepLevels_(keepLevelsAcrossPasses) {}

  // Rides between the same two stops on routes with an equal stop count and the same cost to the
  // whole second, shown as one variant.
  struct Group {
    std::vector<int> routes;
    int stop_count = 0;
    float cost = 0;
    std::vector<Vec2> points;
  };
  // A node of the ride tree: one ride from stop index `from` to `to` on the listed routes, with
  // the rides that may follow it in next. variants holds its priced groups, and len is the cost of
  // the cheapest variant.
  struct Way {
    int from = -1, to = -1;
    std::vector<int> routes;  // route indices
    std::vector<Way> next;
    float len = 0;
    std::vector<Group> variants;
  };

  // Returns one walk when the points are closer than kWalkOnlyLimit or share a nearest stop, and
  // false when there are no stops or no rides. Otherwise it returns at most kItinerariesKept
  // itineraries, lowest total first, with equal totals kept in tree order.
  bool searchPutRoutes(std::vector<sort_vec_routs>* out, Vec2 start, Vec2 end) const {
    out->clear();
    float dist = lenght(start, end);
    auto walkOnly = [&] {
      vwf_way_res leg;
      leg.points = {start, end};
      leg.cost = dist / planner::kWalkSpeed;
      out->push_back({leg.cost, {leg}});
      return true;
    };
    if (dist < planner::kWalkOnlyLimit) return walkOnly();
    int s = -1, e = -1;
    for (size_t i = 0; i < d_.stops.size(); ++i) {
      if (s < 0 || lenght(pos(i), start) < lenght(pos(s), start)) s = static_cast<int>(i);
      if (e < 0 || lenght(pos(i), end) < lenght(pos(e), end)) e = static_cast<int>(i);
    }
    if (s < 0) return false;
    if (s == e) return walkOnly();
    // There is one tried-stops set per depth from 0 to 3, and a call at depth 4 returns before it
    // would index them.
    std::vector<std::set<int>> levels(4);
    std::vector<int> used;
    std::vector<Way> tree = findBusStopWay(s, e, 4, 0, &levels, &used);
    if (tree.empty()) return false;
    vwfSort(&tree);
    std::vector<vwf_way_res> prefix;
    printSearchTree(start, end, &prefix, out, tree);
    std::stable_sort(out->begin(), out->end(), [](auto& a, auto& b) { return a.total < b.total; });
    if (out->size() > planner::kItinerariesKept) out->resize(planner::kItinerariesKept);
    return true;
  }

 private:
  Vec2 pos(size_t s) const { return {d_.stops[s].x, d_.stops[s].y}; }

  // Keeps the routes that serve both stops, can be ridden from a to b, and are not yet in used.
  // Scanning from the back removes claimed routes without skipping unchecked ones and adds new ids
  // to used. So a route serves only the first way that finds it.
  bool findBSWay(int a, int b, Way* way, std::vector<int>* used) const {
    way->from = a;
    way->to = b;
    std::vector<int> cand = d_.stops[a].routes;
    std::vector<int> keep;
    for (int r : cand)
      if (index_of_vec(r, d_.stops[b].routes)) keep.push_back(r);
    cand = keep;
    keep.clear();
    for (int r : cand) {
      int i, j;
      if (planner::ridePair(d_.routes[r], a, b, &i, &j)) keep.push_back(r);
    }
    cand = keep;
    for (int k = static_cast<int>(cand.size()) - 1; k >= 0; --k) {
      if (index_of_vec(d_.routes[cand[k]].id, *used))
        cand.erase(cand.begin() + k);
      else
        used->push_back(d_.routes[cand[k]].id);
    }
    if (cand.empty()) return false;
    way->routes = cand;
    return true;
  }

  // Tries direct rides first: from to `to`, from to each stop near `to`, near-from to near-to, and
  // near-from to `to`. Only when none of these exists and depth is below maxDepth does it ride
  // from `from`, and from stops near it, to each later stop and search on from there.
  std::vector<Way> findBusStopWay(int from, int to, int maxDepth, int depth, std::vector<std::set<int>>* levels,
                                  std::vector<int>* used) const {
    std::vector<Way> result;
    const vwf_stop& f = d_.stops[from];
    const vwf_stop& t = d_.stops[to];
    auto direct = [&](int a, int b) {
      Way w;
      if (findBSWay(a, b, &w, used)) result.push_back(w);
    };
    if (f.id != t.id) direct(from, to);
    for (int n : t.near_stops)
      if (d_.stops[n].id != f.id) direct(from, n);
    for (int m : f.near_stops)
      for (int n : t.near_stops)
        if (m != n && m != to && n != from) direct(m, n);
    for (int m : f.near_stops)
      if (m != to) direct(m, to);
    if (!result.empty() || depth >= maxDepth) return result;
    std::vector<int> passes;
    if (depth == 0)
      for (int r = maxDepth; r >= 1; --r) passes.push_back(r);
    else
      passes.push_back(depth + 1);
    for (int r : passes) {
      // Each pass empties all the tried sets, or only the depth-0 set when keepLevels_ is set.
      if (depth == 0 && keepLevels_)
        (*levels)[0].clear();
      else if (depth == 0)
        for (auto& l : *levels) l.clear();
      auto rideFrom = [&](int board) {
        for (int ri : d_.stops[board].routes) {
          const vwf_route& R = d_.routes[ri];
          if (index_of_vec(R.id, *used)) continue;
          size_t p = 0;
          while (p < R.stops.size() && R.stops[p] != board) ++p;
          if (p == R.stops.size()) continue;
          for (size_t q = p + 1; q < R.stops.size(); ++q) {
            int s = R.stops[q];
            if ((*levels)[depth].count(s)) continue;
            // The sub-search gets its own used list, and the first ride is checked against that
            // list. So a route taken later in the branch is not taken for this ride as well.
            std::vector<int> fresh;
            std::vector<Way> sub = findBusStopWay(s, to, maxDepth, r, levels, &fresh);
            if (!sub.empty()) {
              Way w;
              if (findBSWay(board, s, &w, &fresh)) {
                w.next = sub;
                result.push_back(w);
              }
            }
            (*levels)[depth].insert(s);
          }
        }
      };
      rideFrom(from);
      if (depth == 0 && !result.empty()) return result;
      for (int m : f.near_stops) rideFrom(m);
      if (depth == 0 && !result.empty()) return result;
    }
    return result;
  }

  // Returns the riding time along the route geometry from the boarding vertex of stop position i
  // to the alighting vertex of j. It sets k to the stops counted inclusively, so i = 2 and j = 5
  // give 4, and a reversed span gives 0.
  float getPartPointRouts(const Way& w, int index, std::vector<Vec2>* out, int* k) const {
    const vwf_route& R = d_.routes[w.routes[index]];
    out->clear();
    int i, j;
    planner::ridePair(R, w.from, w.to, &i, &j);
    *k = j - i + 1;
    int fromIdx = R.boardVertex[i], toIdx = R.alightVertex[j];
    if (toIdx < fromIdx) return 0;
    float len = 0;
    for (int v = fromIdx; v <= toIdx; ++v) {
      out->push_back(R.geometry[v]);
      if (v > fromIdx) len += lenght(R.geometry[v - 1], R.geometry[v]);
    }
    return len / planner::kRideSpeed;
  }

  float setStrRouts(Way* w) const {
    std::vector<Group> groups;
    for (size_t idx = 0; idx < w->routes.size(); ++idx) {
      std::vector<Vec2> pts;
      int k;
      float t = getPartPointRouts(*w, static_cast<int>(idx), &pts, &k);
      float cost = t + planner::kStopTime * static_cast<float>(k);
      bool joined = false;
      for (Group& g : groups)
        if (g.stop_count == k && static_cast<long long>(g.cost - cost) == 0) {
          g.routes.push_back(d_.routes[w->routes[idx]].id);
          joined = true;
          break;
        }
      if (!joined) groups.push_back({{d_.routes[w->routes[idx]].id}, k, cost, pts});
    }
    // The stable sort keeps route order among equal costs. The return value is the cheapest
    // group's cost, or 0 when there are no routes.
    std::stable_sort(groups.begin(), groups.end(), [](auto& a, auto& b) { return a.cost < b.cost; });
    for (auto& g : groups) w->variants.push_back(g);
    return groups.empty() ? 0.0f : groups[0].cost;
  }

  // Prices each way's own ride after sorting its subtree, then orders the level by that price. A
  // way's len does not include the rides that come after it.
  float vwfSort(std::vector<Way>* level) const {
    for (Way& w : *level) {
      w.len = 0;
      if (!w.next.empty()) vwfSort(&w.next);
      w.len = setStrRouts(&w);
    }
    std::stable_sort(level->begin(), level->end(), [](auto& a, auto& b) { return a.len < b.len; });
    return level->empty() ? 0.0f : (*level)[0].len;
  }

  void addWalk(std::vector<vwf_way_res>* legs, int from, int to, Vec2 a, Vec2 b) const {
    float t = lenght(a, b) / planner::kWalkSpeed;
    // Walks whose time is not above kShortestWalk are left out of the itinerary.
    if (t > planner::kShortestWalk) {
      vwf_way_res l;
      l.from = from;
      l.to = to;
      l.points = {a, b};
      l.cost = t;
      legs->push_back(l);
    }
  }
  // A ride leg shows only the cheapest variant, and it uses stop ids in place of indices.
  void addRide(std::vector<vwf_way_res>* legs, const Way& w) const {
    vwf_way_res l;
    l.from = d_.stops[w.from].id;
    l.to = d_.stops[w.to].id;
    l.points = w.variants[0].points;
    l.routes = w.variants[0].routes;
    l.stop_count = w.variants[0].stop_count;
    l.cost = w.len;
    legs->push_back(l);
  }

  // Goes depth-first over the tree, with prefix holding the legs so far. Each leaf gives one full
  // itinerary: walk in, ride, walk to the end, with legs numbered from 0 and the total taken from
  // getSumLen.
  void printSearchTree(Vec2 start, Vec2 end, std::vector<vwf_way_res>* prefix, std::vector<sort_vec_routs>* out,
                       const std::vector<Way>& tree) const {
    for (const Way& w : tree) {
      if (w.next.empty()) {
        std::vector<vwf_way_res> legs = *prefix;
        if (prefix->empty())
          addWalk(&legs, -1, d_.stops[w.from].id, start, pos(w.from));
        else if (prefix->back().to != d_.stops[w.from].id)
          addWalk(&legs, prefix->back().to, d_.stops[w.from].id, pos(d_.findStop(prefix->back().to)), pos(w.from));
        addRide(&legs, w);
        addWalk(&legs, d_.stops[w.to].id, -1, pos(w.to), end);
        for (size_t i = 0; i < legs.size(); ++i) legs[i].leg_no = static_cast<int>(i);
        out->push_back({getSumLen(legs), legs});
      } else {
        size_t mark = prefix->size();
        if (prefix->empty())
          addWalk(prefix, -1, d_.stops[w.from].id, start, pos(w.from));
        else
          addWalk(prefix, prefix->back().to, d_.stops[w.from].id, pos(d_.findStop(prefix->back().to)), pos(w.from));
        addRide(prefix, w);
        printSearchTree(start, end, prefix, out, w.next);
        // Truncating back to the mark removes this way's legs before the next sibling is tried.
        prefix->resize(mark);
      }
    }
  }

  const PlannerData& d_;
  bool keepLevels_;
};

}  // namespace reference
