#pragma once
// The route planner: road graph and transit network of the current city, road paths between two map
// points and public-transport itineraries between them. Loaded on demand, emptied on a city change.

#include <memory>
#include <vector>

#include "transport/PlannerTypes.h"

class SQDB;

class PathFinding {
 public:
  PathFinding();
  ~PathFinding();
  PathFinding(const PathFinding&) = delete;
  PathFinding& operator=(const PathFinding&) = delete;

  // Loads the city's road and transport graphs unless something is loaded already. False, with
  // nothing loaded, when another process held the file past a statement's wait.
  bool PreloadData(SQDB& db);
  bool IsLoaded() const;
  bool GetEdgesSQLite(SQDB& db);
  bool GetTransportSQLite(SQDB& db);
  // Forgets the loaded graphs and results.
  void ClearData();

  // Road path: appends the thinned points from the start foot to the end foot, then {PathLen, -1}.
  bool SearchPut2(std::vector<Vec2>* out, Vec2 start, Vec2 end);
  // The clipped path into `out` (emptied first) and its length; -1 without edges, 0 when unconnected.
  float SearchPut(std::vector<Vec2>* out, Vec2 start, Vec2 end);
  // The edges nearest to the two points (-1 when there are none).
  void GetBest(Vec2 start, Vec2 end, int* startEdge, int* endEdge) const;

  // Public transport: fills path and path_count; true when path_count > 0.
  bool SearchRout(float x1, float y1, float x2, float y2);
  // The itineraries, cheapest first, at most five; false when none could be built.
  bool SearchPutRoutes(std::vector<sort_vec_routs>* out, Vec2 start, Vec2 end);

  const PlannerData& Data() const { return data_; }

  int countOpen = 0;
  int e_max_id = -1;
  bool heuristic = false;
  float heuristic_rasst = 20000.0f;
  Vec2 pne;
  std::vector<vwf_way_res> path;
  int path_count = 0;
  float PathLen = 0;

  // The edges whose geometry makes the last road path (in travel order) and the cost it paid:
  // for the tools and for checking the search against other shortest-path codes.
  std::vector<int> lastEdgeIds;
  float lastCost = -1;

 private:
  struct RoadSearch;
  PlannerData data_;
  std::unique_ptr<RoadSearch> road_;
};
