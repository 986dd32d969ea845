/*
 * Finds the visits that make a ride on one route and turns the geometry between their precomputed
 * vertices into seconds at kRideSpeed.
 */
#include "transport/TransitRide.h"

namespace planner {

bool ridePair(const vwf_route& r, int a, int b, int* i, int* j) {
  int bestI = -1, bestJ = -1;
  const int n = static_cast<int>(r.stops.size());
  for (int q = 1; q < n; ++q) {
    if (r.stops[q] != b) continue;
    // For each visit of b only the nearest earlier visit of a counts; strict < keeps the earliest
    // of equal spans.
    for (int p = q - 1; p >= 0; --p) {
      if (r.stops[p] != a) continue;
      if (bestI < 0 || q - p < bestJ - bestI) {
        bestI = p;
        bestJ = q;
      }
      break;
    }
  }
  if (bestI < 0) return false;
  *i = bestI;
  *j = bestJ;
  return true;
}

float rideTime(const vwf_route& r, int i, int j, int* firstVertex, int* lastVertex) {
  int from = r.boardVertex[i], to = r.alightVertex[j];
  *firstVertex = from;
  *lastVertex = to;
  if (to < from) return 0;
  float len = 0;
  for (int k = from; k < to; ++k) len += lenght(r.geometry[k], r.geometry[k + 1]);
  return len / kRideSpeed;
}

}  // namespace planner
