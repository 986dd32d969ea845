#pragma once
// The planner's in-memory records: the road graph and the transit network of one city, held in flat
// arrays ordered by id (edges, stops and routes refer to each other by index, never by pointer), and
// the result records the map view and the transport screens read.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Vec2.h"

// One directed road edge. Its neighbour list, turn costs and polyline live in PlannerData's arrays.
struct edge_graph {
  int id = 0;
  float cost = 0;  // paid on entering this edge
  int direct = 0;  // 1: forward edge (a row with direct != 0)
  float c_x = 0;
  float c_y = 0;
  uint32_t nbrBegin = 0, nbrEnd = 0;    // PlannerData::neighbors: indices of the edges that may follow
  uint32_t costBegin = 0, costEnd = 0;  // PlannerData::costNeighbors (kept, used by no search)
  uint32_t geomBegin = 0, geomEnd = 0;  // PlannerData::points: first point to last point
  int twin = -1;                        // index of the reverse direction; -1 for a one-way street
};

struct vwf_stop {
  int id = 0;
  float x = 0;
  float y = 0;
  std::vector<int> routes;      // indices into PlannerData::routes
  std::vector<int> near_stops;  // indices into PlannerData::stops
};

// One route in one direction.
struct vwf_route {
  int id = 0;
  std::vector<int> stops;  // indices into PlannerData::stops, in driving order (repeats allowed)
  int unused = 0;
  std::vector<Vec2> geometry;  // in driving order, never empty
  // The geometry vertex of each entry of `stops`: nearest to the stop (first nearest wins for
  // boarding, last nearest for alighting), searched only between the neighbouring stops when the
  // stop occurs more than once, so that each visit of a loop has its own vertex.
  std::vector<int> boardVertex;
  std::vector<int> alightVertex;
};

// One leg of a finished itinerary (the records of PathFinding::path).
struct vwf_way_res {
  int unused = 0;
  int leg_no = 0;  // 0 begins a new itinerary
  int from = -1;   // stop id; -1: the journey's start point
  int to = -1;     // stop id; -1: the journey's end point
  std::vector<Vec2> points;
  std::vector<int> routes;  // route ids of a ride; empty for a walk
  int stop_count = 0;       // stops passed on a ride, both ends counted; 0 for a walk
  float cost = 0;           // seconds
};

// One itinerary while it is built.
struct sort_vec_routs {
  float total = 0;
  std::vector<vwf_way_res> legs;
};

bool operator==(const vwf_way_res& a, const vwf_way_res& b);
bool operator==(const sort_vec_routs& a, const sort_vec_routs& b);

// Everything the loader read, in ascending id order.
struct PlannerData {
  std::vector<edge_graph> edges;  // the graph: every loaded edge, forward or not
  std::vector<int> forward;       // vecEdgeGraphGlobal: indices of the forward edges
  std::vector<int> neighbors;
  std::vector<float> costNeighbors;
  std::vector<Vec2> points;
  std::vector<vwf_stop> stops;
  std::vector<vwf_route> routes;

  std::span<const Vec2> geometry(int e) const {
    const edge_graph& g = edges[e];
    return {points.data() + g.geomBegin, g.geomEnd - g.geomBegin};
  }
  std::span<const int> neighborsOf(int e) const {
    const edge_graph& g = edges[e];
    return {neighbors.data() + g.nbrBegin, g.nbrEnd - g.nbrBegin};
  }
  std::span<const float> costNeighborsOf(int e) const {
    const edge_graph& g = edges[e];
    return {costNeighbors.data() + g.costBegin, g.costEnd - g.costBegin};
  }
  // Index by id, or -1.
  int findEdge(int64_t id) const;
  int findStop(int64_t id) const;
  int findRoute(int64_t id) const;
};

// The planner's constants.
namespace planner {
inline constexpr float kRowsForNearHeuristic = 69999;  // more rows than this: the estimate starts at 5 km
inline constexpr float kHeuristicSpeed = 60.0f;        // map units per second of the distance estimate
inline constexpr float kMaxEdgeCost = 1.0e9f;          // above this (about 31 years) a cost is refused
inline constexpr float kWalkOnlyLimit = 1000.0f;
inline constexpr int kMaxDepth = 4;
inline constexpr float kRideSpeed = 9.722222f;
inline constexpr float kStopTime = 40.0f;
inline constexpr float kWalkSpeed = 1.3888888f;
inline constexpr float kShortestWalk = 43.0f;
inline constexpr size_t kItinerariesKept = 5;
}  // namespace planner

// Small geometry shared by the searches.
float lenght(Vec2 a, Vec2 b);
bool equal_points(const Vec2* a, const Vec2* b, float eps);
bool index_of_vec(int value, const std::vector<int>& v);
float getSumLen(const std::vector<vwf_way_res>& legs);
// The foot of the perpendicular from p on the line a-b, and whether it lies on the segment.
bool PprojectionSegment(Vec2 a, Vec2 b, Vec2 p, Vec2* foot);
// Cuts a chain of points at the feet of start and end; answers the length of what remains.
float Clipping(std::vector<Vec2>* points, const Vec2* start, const Vec2* end, bool keepDirection);
// Of a run of consecutive points equal within 0.01 on both axes, keeps the last.
void ThinPoints(std::vector<Vec2>* points);
