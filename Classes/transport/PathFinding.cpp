#include "transport/PathFinding.h"

// Interim shell: the planner arrives with the route planner work.
PathFinding::PathFinding() = default;
PathFinding::~PathFinding() = default;
void PathFinding::ClearData() {}
