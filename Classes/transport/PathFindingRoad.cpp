// Road path search over directed edges: nearest edges by centre, a best-first search keyed by
// (f, edge id) with the goal test when the end edge is first reached, the rebuild and the clipping.

#include <algorithm>
#include <limits>

#include "transport/PathFinding.h"

// One road search's state, kept between calls so its per-edge arrays are reused; openOf and
// closedOf are indexed by position in PlannerData::edges.
struct PathFinding::RoadSearch {
  // One visit of an edge: parent is the index in nodes it was reached from (-1 for the start), g
  // the summed edge costs including its own, f is g plus the heuristic.
  struct Node {
    int edge;
    int parent;
    float g;
    float f;
  };
  // A heap entry: edge holds the edge's id, not its index, for the tie-break; node is the index in
  // nodes it stands for.
  struct Entry {
    float f;
    int edge;
    int node;
  };
  // Orders the heap so that its top is the smallest f, the lowest edge id on ties: the order in
  // which a scan of the open set by ascending id would pick nodes.
  static bool later(const Entry& a, const Entry& b) { return a.f > b.f || (a.f == b.f && a.edge > b.edge); }

  std::vector<Node> nodes;
  // Per edge index, the node index while the edge is open (openOf) or closed (closedOf), otherwise
  // -1.
  std::vector<int> openOf;
  std::vector<int> closedOf;
  // Every edge opened in this search; an edge is only closed after being opened, so clearing these
  // resets closedOf too.
  std::vector<int> touched;
  std::vector<Entry> heap;

  // Reallocates only when the edge count changed; otherwise undoes the last search in time
  // proportional to the edges it touched rather than the whole graph.
  void reset(size_t edgeCount) {
    if (openOf.size() != edgeCount) {
      openOf.assign(edgeCount, -1);
      closedOf.assign(edgeCount, -1);
    } else {
      for (int e : touched) openOf[e] = closedOf[e] = -1;
    }
    touched.clear();
    nodes.clear();
    heap.clear();
  }
};

PathFinding::PathFinding() : road_(std::make_unique<RoadSearch>()) {}
PathFinding::~PathFinding() { ClearData(); }

// Scans forward edges only, by centre distance; strict < keeps the first found on ties. When the
// picks differ, each may give way to its twin so it runs toward the other point: a start edge from
// (0,0) to (10,0) with the end at (-50,0) has its first point nearer the end, so its twin is
// taken. Equal picks are left for SearchPut.
void PathFinding::GetBest(Vec2 start, Vec2 end, int* startEdge, int* endEdge) const {
  int s = -1, e = -1;
  float ds = 0, de = 0;
  for (int idx : data_.forward) {
    const edge_graph& g = data_.edges[idx];
    Vec2 c{g.c_x, g.c_y};
    float d1 = lenght(c, start);
    if (s < 0 || d1 < ds) {
      s = idx;
      ds = d1;
    }
    float d2 = lenght(c, end);
    if (e < 0 || d2 < de) {
      e = idx;
      de = d2;
    }
  }
  if (s >= 0 && s != e) {
    int ts = data_.edges[s].twin;
    auto gs = data_.geometry(s);
    if (ts >= 0 && lenght(gs.front(), end) < lenght(gs.back(), end)) s = ts;
    int te = data_.edges[e].twin;
    auto ge = data_.geometry(e);
    if (te >= 0 && lenght(ge.front(), start) > lenght(ge.back(), start)) e = te;
  }
  *startEdge = s;
  *endEdge = e;
}

float PathFinding::SearchPut(std::vector<Vec2>* out, Vec2 start, Vec2 end) {
  // heuristic_rasst comes from GetEdgesSQLite and depends on how many rows the graph had.
  heuristic = lenght(start, end) > heuristic_rasst;
  out->clear();
  lastEdgeIds.clear();
  lastCost = -1;
  int s, e;
  GetBest(start, end, &s, &e);
  if (s < 0 || e < 0) return -1.0f;
  const PlannerData& d = data_;
  pne = d.geometry(e).front();
  // A single edge is the whole path when it runs both ways or the end is not behind the start
  // along it; a one-way edge with the end behind goes to the search, which can come back round to
  // it.
  if (s == e) {
    auto g = d.geometry(s);
    bool behind = lenght(end, g.front()) < lenght(start, g.front());
    if (d.edges[s].twin >= 0 || !behind) {
      out->assign(g.begin(), g.end());
      lastEdgeIds = {d.edges[s].id};
      lastCost = d.edges[s].cost;
      return Clipping(out, &start, &end, false);
    }
  }

  RoadSearch& rs = *road_;
  rs.reset(d.edges.size());
  auto setAtr = [&](RoadSearch::Node& n) {
    n.g = d.edges[n.edge].cost + (n.parent >= 0 ? rs.nodes[n.parent].g : 0.0f);
    float h = 0;
    if (heuristic) h = lenght({d.edges[n.edge].c_x, d.edges[n.edge].c_y}, pne) / planner::kHeuristicSpeed;
    n.f = n.g + h;
  };
  auto open = [&](int edge, int parent) {
    RoadSearch::Node n{edge, parent, 0, 0};
    setAtr(n);
    int idx = static_cast<int>(rs.nodes.size());
    rs.nodes.push_back(n);
    rs.openOf[edge] = idx;
    rs.touched.push_back(edge);
    rs.heap.push_back({n.f, d.edges[edge].id, idx});
    std::push_heap(rs.heap.begin(), rs.heap.end(), RoadSearch::later);
    return idx;
  };
  // Counts open nodes so that an exhausted search returns 0 (unconnected).
  int openCount = 1;
  const int startNode = open(s, -1);
  int goal = -1;
  while (goal < 0) {
    int cur = -1;
    while (!rs.heap.empty()) {
      RoadSearch::Entry top = rs.heap.front();
      std::pop_heap(rs.heap.begin(), rs.heap.end(), RoadSearch::later);
      rs.heap.pop_back();
      // A relaxed node leaves its older, larger entry behind; only the current one counts.
      int edge = rs.nodes[top.node].edge;
      if (rs.openOf[edge] != top.node || rs.nodes[top.node].f != top.f) continue;
      cur = top.node;
      break;
    }
    if (cur < 0) return 0;  // nothing selectable (cannot happen while open holds nodes)
    const int curEdge = rs.nodes[cur].edge;
    rs.openOf[curEdge] = -1;
    rs.closedOf[curEdge] = cur;
    --openCount;
    for (int n : d.neighborsOf(curEdge)) {
      // A closed edge is not reopened, except the end edge, so that when s == e the search can
      // return to its own start edge.
      if (rs.closedOf[n] >= 0 && n != e) continue;
      if (rs.openOf[n] < 0) {
        int idx = open(n, cur);
        ++openCount;
        // The search ends as soon as the end edge is opened; it is never expanded.
        if (n == e) goal = idx;
      } else {
        int idx = rs.openOf[n];
        // A cheaper way into an open edge re-parents its node and pushes a new entry; the older
        // entry is skipped when popped.
        if (rs.nodes[cur].g + d.edges[n].cost < rs.nodes[idx].g) {
          rs.nodes[idx].parent = cur;
          setAtr(rs.nodes[idx]);
          rs.heap.push_back({rs.nodes[idx].f, d.edges[n].id, idx});
          std::push_heap(rs.heap.begin(), rs.heap.end(), RoadSearch::later);
        }
      }
    }
    if (goal < 0 && openCount == 0) return 0;
  }

  // Twin ids differ by e_max_id; adding in 64 bits cannot overflow int.
  auto twins = [&](int a, int b) {
    int64_t ia = d.edges[a].id, ib = d.edges[b].id;
    return ia == ib + e_max_id || ib == ia + e_max_id;
  };
  // Follows parents from the goal, appending each edge's points reversed, so out runs from the end
  // back to the start when Clipping receives it.
  for (int n = goal;;) {
    const RoadSearch::Node& node = rs.nodes[n];
    auto g = d.geometry(node.edge);
    out->insert(out->end(), g.rbegin(), g.rend());
    lastEdgeIds.push_back(d.edges[node.edge].id);
    if (node.parent < 0) break;
    // A U-turn at the start: the twin's geometry already covers the start edge.
    if (node.parent == startNode && twins(node.edge, rs.nodes[startNode].edge)) break;
    n = node.parent;
  }
  std::reverse(lastEdgeIds.begin(), lastEdgeIds.end());
  lastCost = rs.nodes[goal].g;
  // The last argument is true only when the search looped back onto its own start edge.
  float length = Clipping(out, &start, &end, s == e);
  ThinPoints(out);
  return length;
}

bool PathFinding::SearchPut2(std::vector<Vec2>* out, Vec2 start, Vec2 end) {
  std::vector<Vec2> points;
  PathLen = SearchPut(&points, start, end);
  ThinPoints(&points);
  out->insert(out->end(), points.begin(), points.end());
  // Appends the length as a point with y = -1; PathLen is -1 without edges and 0 when unconnected,
  // yet the call still returns true.
  out->push_back({PathLen, -1.0f});
  return true;
}
