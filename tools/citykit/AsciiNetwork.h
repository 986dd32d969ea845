#pragma once
// A road and transit network drawn in text, for hand-made planner fixtures:
//
//     A---B>>>C        A-Z  junctions; '-' and '|' two-way streets between two junctions of a row or
//     |   |   v             a column; '>' '<' '^' 'v' inside a street make it one-way that way
//     D---E---F        a-z  stops (not 'v'), placed off the streets
//       b     c
//
// One character is `cell` map units (x to the right, y down). Every street becomes a forward edge
// (ids 1, 2, ... in reading order: rows top to bottom, each junction's street to the right, then
// down), a two-way street also its twin (id + forward count + 1). An edge may be followed by every
// edge leaving its end junction, U-turn included; it costs its length divided by `speed` seconds.
// Stop ids are the letter's place in the alphabet (a = 1); routes list stops by letter.

#include <map>
#include <string>
#include <vector>

#include "core/Vec2.h"

class SQDB;

namespace citykit {

struct AsciiRoute {
  int id = 0;
  std::string name;
  std::string stops;     // stop letters in driving order
  std::string geometry;  // letters whose places make the polyline; empty: through the stops
  std::vector<Vec2> points;  // when not empty, the polyline itself
  int direction = 0;
};

struct AsciiEdge {
  int id = 0;
  char from = 0, to = 0;  // junction letters
  float cost = 0;
  bool forward = true;
  std::vector<int> neighbors;
  std::vector<Vec2> geometry;
};

class AsciiNetwork {
 public:
  explicit AsciiNetwork(const std::string& drawing, float cell = 100.0f, float speed = 10.0f);

  std::vector<AsciiRoute> routes;
  float nearDistance = 0;               // stops closer than this are near stops of each other
  std::vector<std::string> nearPairs;   // "ab": a and b are near stops of each other

  Vec2 at(char letter) const;
  // The directed edge from junction `a` to its neighbour `b`, or 0.
  int edge(char a, char b) const;
  int stopId(char letter) const { return letter - 'a' + 1; }
  const std::vector<AsciiEdge>& edges() const { return edges_; }
  int forwardCount() const { return forward_; }

  // Writes dv_graph, dv_stops and dv_routes rows (the tables must exist).
  bool write(SQDB& db) const;

 private:
  std::map<char, Vec2> places_;
  std::vector<AsciiEdge> edges_;
  int forward_ = 0;
};

// The three planner tables as plain tables, for fixtures that need nothing else of a city.
bool createPlannerTables(SQDB& db);

// "x y,x y" as the tables store geometry.
std::string geometryText(const std::vector<Vec2>& points);

}  // namespace citykit
