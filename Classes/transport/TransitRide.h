#pragma once
// How one ride on one route is found and measured; the transfer search and its checks share it.

#include "transport/PlannerTypes.h"

namespace planner {

// The visits of stops `a` and `b` (indices) on route `r` that make the ride: a visit of a before a
// visit of b, the two closest together, the earliest of equals. False when b never follows a.
bool ridePair(const vwf_route& r, int a, int b, int* i, int* j);

// Ride time along the geometry between the vertices of visits i and j, and the vertex range
// (first > last when the geometry runs backwards there: no time, no points).
float rideTime(const vwf_route& r, int i, int j, int* firstVertex, int* lastVertex);

}  // namespace planner
