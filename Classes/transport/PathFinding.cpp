#include "transport/PathFinding.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "core/SQDB.h"
#include "platform/base/Log.h"

using platform::Log;

namespace {

// Text lists are read without the C library's locale-dependent number parsing: "12.5" stays 12.5
// under any LC_NUMERIC, and out-of-range numbers are dropped instead of being undefined.
std::string_view trimLeft(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

template <class F>
void forEachItem(std::string_view text, F f) {
  while (!text.empty()) {
    size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    if (!item.empty()) f(item);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
}

bool leadingInt(std::string_view item, int64_t* out) {
  item = trimLeft(item);
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  auto r = std::from_chars(item.data(), item.data() + item.size(), *out);
  return r.ec == std::errc();
}

bool leadingFloat(std::string_view item, float* out) {
  item = trimLeft(item);
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  auto r = std::from_chars(item.data(), item.data() + item.size(), *out);
  return r.ec == std::errc() && std::isfinite(*out);
}

std::string_view columnText(sqlite3_stmt* st, int col) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
  if (!p) return {};
  return {p, static_cast<size_t>(sqlite3_column_bytes(st, col))};
}

std::vector<int64_t> parseIds(std::string_view text) {
  std::vector<int64_t> ids;
  forEachItem(text, [&](std::string_view item) {
    int64_t v;
    if (leadingInt(item, &v)) ids.push_back(v);
  });
  return ids;
}

void parseNumbers(std::string_view text, std::vector<float>* out) {
  forEachItem(text, [&](std::string_view item) {
    float v;
    if (leadingFloat(item, &v)) out->push_back(v);
  });
}

void parseGeometry(std::string_view text, std::vector<Vec2>* out) {
  forEachItem(text, [&](std::string_view item) {
    item = trimLeft(item);
    size_t blank = item.find(' ');
    if (blank == std::string_view::npos) return;
    Vec2 p;
    if (leadingFloat(item.substr(0, blank), &p.x) && leadingFloat(item.substr(blank + 1), &p.y)) out->push_back(p);
  });
}

bool fitsInt(int64_t v) { return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max(); }

// A statement on the city connection. One that met another process's lock is counted as SQDB's
// own are, so that its missing rows are not taken for a graph without them.
struct Statement {
  SQDB& db;
  sqlite3_stmt* st = nullptr;
  Statement(SQDB& d, const char* sql) : db(d) {
    const int rc = sqlite3_prepare_v2(db.db(), sql, -1, &st, nullptr);
    if (rc != SQLITE_OK) {
      Log("planner: %s", db.db() ? sqlite3_errmsg(db.db()) : "no database");
      sqlite3_finalize(st);
      st = nullptr;
      if (rc == SQLITE_BUSY) SQDB::noteLockRefusal(db.dbpath());
    }
  }
  ~Statement() { sqlite3_finalize(st); }
  bool row() {
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_BUSY) {
      Log("planner: %s", sqlite3_errmsg(db.db()));
      SQDB::noteLockRefusal(db.dbpath());
    }
    return rc == SQLITE_ROW;
  }
};

// The vertex of `geometry` nearest to `p` between `lo` and `hi`; `last` takes the later of equals.
int nearestVertex(const std::vector<Vec2>& geometry, Vec2 p, int lo, int hi, bool last) {
  int best = -1;
  float bestD = 0;
  for (int i = lo; i <= hi; ++i) {
    float d = lenght(geometry[i], p);
    if (best < 0 || d < bestD || (last && d == bestD)) {
      best = i;
      bestD = d;
    }
  }
  return best;
}

void assignStopVertices(vwf_route& r, const std::vector<vwf_stop>& stops) {
  const int n = static_cast<int>(r.stops.size());
  const int last = static_cast<int>(r.geometry.size()) - 1;
  r.boardVertex.assign(n, 0);
  r.alightVertex.assign(n, 0);
  std::vector<bool> unique(n, true);
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if (r.stops[i] == r.stops[j]) unique[i] = unique[j] = false;
  for (int i = 0; i < n; ++i) {
    if (!unique[i]) continue;
    Vec2 p{stops[r.stops[i]].x, stops[r.stops[i]].y};
    r.boardVertex[i] = nearestVertex(r.geometry, p, 0, last, false);
    r.alightVertex[i] = nearestVertex(r.geometry, p, 0, last, true);
  }
  // A stop visited more than once is looked for only between the stops around that visit.
  for (int i = 0; i < n; ++i) {
    if (unique[i]) continue;
    int lo = 0, hi = last;
    for (int j = i - 1; j >= 0; --j)
      if (unique[j]) {
        lo = r.boardVertex[j];
        break;
      }
    for (int j = i + 1; j < n; ++j)
      if (unique[j]) {
        hi = r.alightVertex[j];
        break;
      }
    if (lo > hi) std::swap(lo, hi);
    Vec2 p{stops[r.stops[i]].x, stops[r.stops[i]].y};
    r.boardVertex[i] = nearestVertex(r.geometry, p, lo, hi, false);
    r.alightVertex[i] = nearestVertex(r.geometry, p, lo, hi, true);
  }
}

}  // namespace



bool PathFinding::PreloadData(SQDB& db) {
  if (IsLoaded()) return true;
  // One read of the file for the whole load: the road graph and the network are of one state of it,
  // and a writer is waited for once, as by any statement, instead of refusing a later one at once.
  const bool reading = db.db() && sqlite3_get_autocommit(db.db()) && db.executeSimpleQuery("BEGIN");
  const SQLockWatch watch;
  if (reading) db.executeQuery("SELECT count(*) FROM sqlite_master");
  if (!watch.refused()) {
    GetEdgesSQLite(db);
    GetTransportSQLite(db);
  }
  if (reading) db.executeSimpleQuery("COMMIT");
  if (!watch.refused()) return true;
  // What was read is a part at most: kept, it would pass for the city's whole graphs for good.
  ClearData();
  return false;
}

bool PathFinding::IsLoaded() const {
  return !data_.stops.empty() || !data_.forward.empty() || !data_.routes.empty();
}

bool PathFinding::GetEdgesSQLite(SQDB& db) {
  Statement q(db,
              "SELECT id, cost, direct, id_neighbors, cost_neighbors, c_x, c_y, str_the_geom FROM dv_graph ORDER BY id");
  if (!q.st) return true;
  PlannerData& d = data_;
  std::vector<std::vector<int64_t>> neighborIds;
  int refused = 0;
  int64_t maxForward = -1;
  while (q.row()) {
    ++countOpen;
    int64_t id = sqlite3_column_int64(q.st, 0);
    if (!fitsInt(id)) {
      ++refused;
      continue;
    }
    bool direct = sqlite3_column_int64(q.st, 2) != 0;
    // The twin offset is a property of the data: every forward row counts, even one refused below.
    if (direct) maxForward = std::max(maxForward, id);
    double cost = sqlite3_column_double(q.st, 1);
    double cx = sqlite3_column_double(q.st, 5), cy = sqlite3_column_double(q.st, 6);
    // A negative, infinite or absurd cost would break the search's ordering; such a row is refused.
    if (!std::isfinite(cost) || cost < 0 || cost > planner::kMaxEdgeCost || !std::isfinite(cx) || !std::isfinite(cy) ||
        std::fabs(cx) > 1e30 || std::fabs(cy) > 1e30) {
      ++refused;
      continue;
    }
    if (!d.edges.empty() && d.edges.back().id >= id) {
      if (d.edges.back().id == id) continue;  // a repeated id: the first row stays
    }
    edge_graph e;
    e.id = static_cast<int>(id);
    e.cost = static_cast<float>(cost);
    e.direct = direct ? 1 : 0;
    e.c_x = static_cast<float>(cx);
    e.c_y = static_cast<float>(cy);
    e.geomBegin = static_cast<uint32_t>(d.points.size());
    parseGeometry(columnText(q.st, 7), &d.points);
    e.geomEnd = static_cast<uint32_t>(d.points.size());
    if (e.geomEnd == e.geomBegin) {
      ++refused;  // the searches read an edge's first and last points
      continue;
    }
    e.costBegin = static_cast<uint32_t>(d.costNeighbors.size());
    parseNumbers(columnText(q.st, 4), &d.costNeighbors);
    e.costEnd = static_cast<uint32_t>(d.costNeighbors.size());
    neighborIds.push_back(parseIds(columnText(q.st, 3)));
    d.edges.push_back(e);
  }
  if (refused) Log("planner: %d road graph rows refused", refused);
  // ORDER BY id keeps the rows sorted unless ids were stored as text; sort then (stable: first row wins).
  if (!std::is_sorted(d.edges.begin(), d.edges.end(), [](auto& a, auto& b) { return a.id < b.id; })) {
    std::vector<size_t> order(d.edges.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return d.edges[a].id < d.edges[b].id; });
    std::vector<edge_graph> edges;
    std::vector<std::vector<int64_t>> ids;
    for (size_t i : order) {
      if (!edges.empty() && edges.back().id == d.edges[i].id) continue;
      edges.push_back(d.edges[i]);
      ids.push_back(std::move(neighborIds[i]));
    }
    d.edges = std::move(edges);
    neighborIds = std::move(ids);
  }
  e_max_id = maxForward >= 0 ? static_cast<int>(std::min<int64_t>(maxForward + 1, std::numeric_limits<int>::max()))
                             : -1;
  for (size_t i = 0; i < d.edges.size(); ++i) {
    edge_graph& e = d.edges[i];
    e.nbrBegin = static_cast<uint32_t>(d.neighbors.size());
    for (int64_t nid : neighborIds[i]) {
      int n = d.findEdge(nid);
      if (n >= 0) d.neighbors.push_back(n);
    }
    e.nbrEnd = static_cast<uint32_t>(d.neighbors.size());
    if (e.direct) {
      d.forward.push_back(static_cast<int>(i));
      if (e_max_id >= 0) e.twin = d.findEdge(static_cast<int64_t>(e.id) + e_max_id);
    }
  }
  heuristic_rasst = countOpen > planner::kRowsForNearHeuristic ? 5000.0f : 20000.0f;
  return true;
}

bool PathFinding::GetTransportSQLite(SQDB& db) {
  PlannerData& d = data_;
  {
    Statement q(db, "SELECT id, x, y FROM dv_stops");
    if (q.st) {
      while (q.row()) {
        int64_t id = sqlite3_column_int64(q.st, 0);
        double x = sqlite3_column_double(q.st, 1), y = sqlite3_column_double(q.st, 2);
        if (!fitsInt(id) || !std::isfinite(x) || !std::isfinite(y)) continue;
        vwf_stop s;
        s.id = static_cast<int>(id);
        s.x = static_cast<float>(x);
        s.y = static_cast<float>(y);
        d.stops.push_back(std::move(s));
      }
      // The nearest-stop choice breaks ties by ascending id; a repeated id keeps its first row.
      std::stable_sort(d.stops.begin(), d.stops.end(), [](auto& a, auto& b) { return a.id < b.id; });
      d.stops.erase(std::unique(d.stops.begin(), d.stops.end(), [](auto& a, auto& b) { return a.id == b.id; }),
                    d.stops.end());
    }
  }
  {
    Statement q(db, "SELECT id, stops, str_the_geom FROM dv_routes");
    if (q.st) {
      while (q.row()) {
        int64_t id = sqlite3_column_int64(q.st, 0);
        if (!fitsInt(id)) continue;
        vwf_route r;
        r.id = static_cast<int>(id);
        parseGeometry(columnText(q.st, 2), &r.geometry);
        if (r.geometry.empty()) continue;  // a route that cannot be measured or drawn
        for (int64_t sid : parseIds(columnText(q.st, 1))) {
          int s = d.findStop(sid);
          if (s >= 0) r.stops.push_back(s);
        }
        assignStopVertices(r, d.stops);
        d.routes.push_back(std::move(r));
      }
      std::stable_sort(d.routes.begin(), d.routes.end(), [](auto& a, auto& b) { return a.id < b.id; });
      d.routes.erase(std::unique(d.routes.begin(), d.routes.end(), [](auto& a, auto& b) { return a.id == b.id; }),
                     d.routes.end());
    }
  }
  Statement q(db, "SELECT id, routes, near_stops FROM dv_stops");
  if (!q.st) return true;
  std::vector<bool> linked(d.stops.size(), false);
  while (q.row()) {
    int s = d.findStop(sqlite3_column_int64(q.st, 0));
    if (s < 0 || linked[s]) continue;
    linked[s] = true;
    for (int64_t nid : parseIds(columnText(q.st, 2))) {
      int n = d.findStop(nid);
      if (n >= 0) d.stops[s].near_stops.push_back(n);
    }
    for (int64_t rid : parseIds(columnText(q.st, 1))) {
      int r = d.findRoute(rid);
      if (r >= 0) d.stops[s].routes.push_back(r);
    }
  }
  return true;
}

void PathFinding::ClearData() {
  data_ = PlannerData();
  path.clear();
  path_count = 0;
  countOpen = 0;
  e_max_id = -1;
  lastEdgeIds.clear();
  lastCost = -1;
}
