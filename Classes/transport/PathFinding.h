#pragma once
// The route planner: road graph and transit network of the current city.

class PathFinding {
 public:
  PathFinding();
  ~PathFinding();
  // Forgets the loaded graphs and results.
  void ClearData();
};
