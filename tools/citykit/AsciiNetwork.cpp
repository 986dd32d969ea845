#include "citykit/AsciiNetwork.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

#include "core/SQDB.h"
#include "transport/PlannerTypes.h"
#include "platform/base/Log.h"

namespace citykit {

namespace {
bool isJunction(char c) { return c >= 'A' && c <= 'Z'; }
// 'v' is not a stop because it marks a downward one-way step in a vertical street.
bool isStop(char c) { return c >= 'a' && c <= 'z' && c != 'v'; }

// std::to_chars gives the shortest text that reads back as the same float, always with '.', so
// 2.5f becomes "2.5" and 100.0f becomes "100".
std::string numberText(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

template <class T>
std::string joinIds(const T& ids) {
  std::string s;
  for (auto id : ids) {
    if (!s.empty()) s += ',';
    s += std::to_string(id);
  }
  return s;
}
}  // namespace

// Points are written as "x y" pairs joined by commas: {(0,0),(150,50)} gives "0 0,150 50".
std::string geometryText(const std::vector<Vec2>& points) {
  std::string s;
  for (const Vec2& p : points) {
    if (!s.empty()) s += ',';
    s += numberText(p.x) + ' ' + numberText(p.y);
  }
  return s;
}

AsciiNetwork::AsciiNetwork(const std::string& drawing, float cell, float speed) {
  std::vector<std::string> rows;
  std::istringstream in(drawing);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  // Anything beyond a row's end or below the last row reads as a space, so a scan that runs off
  // the drawing just stops.
  auto ch = [&](size_t r, size_t c) -> char { return r < rows.size() && c < rows[r].size() ? rows[r][c] : ' '; };
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      char x = rows[r][c];
      if (!isJunction(x) && !isStop(x)) continue;
      // Each letter names one place; a second occurrence throws.
      if (places_.count(x)) throw std::invalid_argument(std::string("letter drawn twice: ") + x);
      // Column c of row r lies at (c * cell, r * cell), with y growing down the drawing: with cell
      // 100, the letter at column 3 of row 2 is at (300, 200).
      places_[x] = {static_cast<float>(c) * cell, static_cast<float>(r) * cell};
    }
  struct Street {
    char a, b;
    int way;  // 0 both, 1 a to b, -1 b to a
  };
  std::vector<Street> streets;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      char a = rows[r][c];
      if (!isJunction(a)) continue;
      int way = 0;
      size_t k = c + 1;
      // A horizontal street is an unbroken run of '-', '<' and '>' to the right. The last arrow in
      // the run sets the direction: '>' means a to b and '<' means b to a. Any other character, a
      // stop letter included, ends the run, and a street is made only if a capital stands at its
      // end.
      for (; std::string("-<>").find(ch(r, k)) != std::string::npos && ch(r, k) != ' '; ++k) {
        if (ch(r, k) == '>') way = 1;
        if (ch(r, k) == '<') way = -1;
      }
      if (k > c + 1 && isJunction(ch(r, k))) streets.push_back({a, ch(r, k), way});
      way = 0;
      k = r + 1;
      // Vertical runs work the same way going down: 'v' points from a to the capital below, '^'
      // points back up.
      for (; ch(k, c) == '|' || ch(k, c) == '^' || ch(k, c) == 'v'; ++k) {
        if (ch(k, c) == 'v') way = 1;
        if (ch(k, c) == '^') way = -1;
      }
      if (k > r + 1 && isJunction(ch(k, c))) streets.push_back({a, ch(k, c), way});
    }
  // forward_ counts streets; each street gives exactly one forward edge, with ids 1 to forward_ in
  // scan order.
  forward_ = static_cast<int>(streets.size());
  auto makeEdge = [&](int id, char from, char to, bool forward) {
    AsciiEdge e;
    e.id = id;
    e.from = from;
    e.to = to;
    e.forward = forward;
    e.geometry = {places_[from], places_[to]};
    // Cost is length divided by speed, so with cell 100 and speed 10 a street three cells long
    // costs 30.
    e.cost = lenght(e.geometry[0], e.geometry[1]) / speed;
    return e;
  };
  for (int i = 0; i < forward_; ++i) {
    const Street& s = streets[i];
    // A street drawn against its arrow is stored from b to a, so a forward edge points the way
    // traffic may go.
    bool reversed = s.way == -1;
    edges_.push_back(makeEdge(i + 1, reversed ? s.b : s.a, reversed ? s.a : s.b, true));
  }
  for (int i = 0; i < forward_; ++i) {
    const Street& s = streets[i];
    // Only two-way streets get a reverse edge, marked not forward, with id i + forward_ + 2: with
    // 3 streets, the first street's reverse gets id 5.
    if (s.way == 0) edges_.push_back(makeEdge(i + 1 + forward_ + 1, s.b, s.a, false));
  }
  // An edge's neighbours are the edges leaving the junction where it ends, including a two-way
  // street's own reverse, sorted by id.
  for (AsciiEdge& e : edges_) {
    for (const AsciiEdge& f : edges_)
      if (f.from == e.to) e.neighbors.push_back(f.id);
    std::sort(e.neighbors.begin(), e.neighbors.end());
  }
}

Vec2 AsciiNetwork::at(char letter) const {
  auto it = places_.find(letter);
  if (it == places_.end()) throw std::invalid_argument(std::string("no such letter: ") + letter);
  return it->second;
}

// Returns the id of the edge running from a to b in that direction, or 0 when there is none, since
// ids start at 1.
int AsciiNetwork::edge(char a, char b) const {
  for (const AsciiEdge& e : edges_)
    if (e.from == a && e.to == b) return e.id;
  return 0;
}

bool AsciiNetwork::write(SQDB& db) const {
  for (const AsciiEdge& e : edges_) {
    Vec2 c{(e.geometry[0].x + e.geometry[1].x) / 2, (e.geometry[0].y + e.geometry[1].y) / 2};
    std::string costText;
    // Each neighbour cost is written as 0, one entry per neighbour id, so both lists have the same
    // length.
    for (size_t i = 0; i < e.neighbors.size(); ++i) costText += (i ? "," : "") + std::string("0");
    if (!db.executeQuery("INSERT INTO dv_graph (id, cost, direct, id_neighbors, cost_neighbors, c_x, c_y, str_the_geom) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {Value(int64_t{e.id}), Value(double{e.cost}), Value(int64_t{e.forward ? 1 : 0}),
                          Value(joinIds(e.neighbors)), Value(costText), Value(double{c.x}), Value(double{c.y}),
                          Value(geometryText(e.geometry))}))
      return false;
  }
  std::map<int, std::set<int>> stopRoutes;
  for (const AsciiRoute& r : routes) {
    std::vector<int> ids;
    std::vector<Vec2> line;
    for (char s : r.stops) {
      ids.push_back(stopId(s));
      stopRoutes[stopId(s)].insert(r.id);
    }
    // A route's line follows its geometry letters, or its stop letters when it has none; explicit
    // points, when given, replace both. A letter missing from the drawing throws through at().
    for (char s : r.geometry.empty() ? r.stops : r.geometry) line.push_back(at(s));
    if (!r.points.empty()) line = r.points;
    if (!db.executeQuery("INSERT INTO dv_routes (id, name, stops, direction, str_the_geom) VALUES (?, ?, ?, ?, ?)",
                         {Value(int64_t{r.id}), Value(r.name.empty() ? std::to_string(r.id) : r.name),
                          Value(joinIds(ids)), Value(int64_t{r.direction}), Value(geometryText(line))}))
      return false;
  }
  for (const auto& [letter, p] : places_) {
    if (!isStop(letter)) continue;
    std::set<int> nearIds;
    for (const auto& [other, q] : places_)
      if (other != letter && isStop(other) && lenght(p, q) < nearDistance) nearIds.insert(stopId(other));
    for (const std::string& pair : nearPairs)
      if (pair.size() == 2 && pair[0] == letter) nearIds.insert(stopId(pair[1]));
      else if (pair.size() == 2 && pair[1] == letter) nearIds.insert(stopId(pair[0]));
    // A stop that no route serves still gets a row, with an empty routes list.
    if (!db.executeQuery("INSERT INTO dv_stops (id, name, x, y, type, uuoid, routes, near_stops) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                         {Value(int64_t{stopId(letter)}), Value(std::string("Остановка ") + letter),
                          Value(double{p.x}), Value(double{p.y}), Value(int64_t{29}),
                          Value(std::to_string(1000 + stopId(letter))), Value(joinIds(stopRoutes[stopId(letter)])),
                          Value(joinIds(nearIds))}))
      return false;
  }
  return true;
}

bool createPlannerTables(SQDB& db) {
  // Only dv_graph declares column types.
  return db.executeSimpleQuery(
      "CREATE TABLE dv_routes (id, name, stops, direction, str_the_geom);"
      "CREATE TABLE dv_stops (id, name, x, y, type, uuoid, routes, near_stops);"
      "CREATE TABLE dv_graph (id INTEGER, cost REAL, direct INTEGER, id_neighbors TEXT, cost_neighbors TEXT, "
      "c_x REAL, c_y REAL, str_the_geom TEXT);");
}

}  // namespace citykit
