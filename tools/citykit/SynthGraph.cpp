// The route graph of the synthetic city: one forward edge per road piece in the direction it is
// drawn (one-way streets only that way), a reverse twin for two-way pieces at id + forward count + 1,
// turn lists of every edge leaving the end junction (the U-turn included), costs in seconds.

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "platform/base/Log.h"

namespace citykit {

namespace {

std::string number(double v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<float>(v));
  return std::string(buf, r.ptr);
}

// The point halfway along a polyline.
SynthPoint middle(const SynthLine& line) {
  double total = 0;
  for (size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
  double half = total / 2, run = 0;
  for (size_t i = 1; i < line.size(); ++i) {
    double seg = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    if (run + seg >= half && seg > 0) {
      double t = (half - run) / seg;
      return {line[i - 1].x + t * (line[i].x - line[i - 1].x), line[i - 1].y + t * (line[i].y - line[i - 1].y)};
    }
    run += seg;
  }
  return line.empty() ? SynthPoint{} : line.front();
}

}  // namespace

void writeSynthGraph(SQDB& db, const SynthCity& city) {
  const int64_t forwardCount = static_cast<int64_t>(city.roads.size());
  auto forwardId = [](size_t road) { return static_cast<int64_t>(road) + 1; };
  auto twinId = [&](size_t road) { return static_cast<int64_t>(road) + 1 + forwardCount + 1; };
  // Edges leaving a junction, ascending id: forward pieces that start there, then twins of
  // two-way pieces that end there (twin ids are all above the forward ones).
  auto leaving = [&](int node) {
    std::vector<int64_t> ids, twins;
    for (int r : city.nodes[node].roads) {
      const SynthRoad& road = city.roads[r];
      if (road.from == node) ids.push_back(forwardId(r));
      if (road.to == node && !road.oneWay) twins.push_back(twinId(r));
    }
    std::sort(ids.begin(), ids.end());
    std::sort(twins.begin(), twins.end());
    ids.insert(ids.end(), twins.begin(), twins.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
  };
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.db(),
                         "INSERT INTO dv_graph (id, cost, direct, id_neighbors, cost_neighbors, c_x, c_y, str_the_geom) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         -1, &st, nullptr) != SQLITE_OK) {
    platform::Log("route graph: %s", sqlite3_errmsg(db.db()));
    return;
  }
  auto write = [&](int64_t id, double cost, bool direct, const std::vector<int64_t>& next, const SynthLine& line) {
    std::string ids, costs, geom;
    for (int64_t n : next) {
      if (!ids.empty()) ids += ',', costs += ',';
      ids += std::to_string(n);
      costs += '0';
    }
    for (const SynthPoint& p : line) {
      if (!geom.empty()) geom += ',';
      geom += number(p.x) + ' ' + number(p.y);
    }
    SynthPoint c = middle(line);
    sqlite3_bind_int64(st, 1, id);
    sqlite3_bind_double(st, 2, cost);
    sqlite3_bind_int(st, 3, direct ? 1 : 0);
    sqlite3_bind_text(st, 4, ids.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 5, costs.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 6, c.x);
    sqlite3_bind_double(st, 7, c.y);
    sqlite3_bind_text(st, 8, geom.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st) != SQLITE_DONE) platform::Log("route graph: %s", sqlite3_errmsg(db.db()));
    sqlite3_reset(st);
  };
  for (size_t r = 0; r < city.roads.size(); ++r) {
    const SynthRoad& road = city.roads[r];
    double speed = std::max(road.speedKmh, 5.0) / 3.6;  // metres per second
    double cost = road.length / speed;
    write(forwardId(r), cost, true, leaving(road.to), road.points);
  }
  for (size_t r = 0; r < city.roads.size(); ++r) {
    const SynthRoad& road = city.roads[r];
    if (road.oneWay) continue;
    SynthLine back(road.points.rbegin(), road.points.rend());
    double speed = std::max(road.speedKmh, 5.0) / 3.6;
    write(twinId(r), road.length / speed, false, leaving(road.from), back);
  }
  sqlite3_finalize(st);
}

}  // namespace citykit
