/*
 * Implements the id lookups of PlannerData and the plane geometry the searches share: point
 * distance, the foot of a point on a segment, cutting a polyline between two points and dropping
 * repeated points. The lookups binary-search arrays that must already be in ascending id order.
 * Clipping uses PprojectionSegment to find the segment nearest each end point, trims the chain
 * there and answers the remaining length.
 */
#include "transport/PlannerTypes.h"

#include <algorithm>
#include <cmath>

bool operator==(const vwf_way_res& a, const vwf_way_res& b) {
  return a.unused == b.unused && a.leg_no == b.leg_no && a.from == b.from && a.to == b.to && a.points == b.points &&
         a.routes == b.routes && a.stop_count == b.stop_count && a.cost == b.cost;
}

bool operator==(const sort_vec_routs& a, const sort_vec_routs& b) { return a.total == b.total && a.legs == b.legs; }

namespace {
template <class T>
int findById(const std::vector<T>& v, int64_t id) {
  // Needs v sorted by ascending id. Example: with ids {3, 7, 9}, key 7 gives 1; key 8 lands on 9,
  // whose id differs, so the answer is -1.
  auto it = std::lower_bound(v.begin(), v.end(), id, [](const T& item, int64_t key) { return item.id < key; });
  if (it == v.end() || it->id != id) return -1;
  return static_cast<int>(it - v.begin());
}
}  // namespace

int PlannerData::findEdge(int64_t id) const { return findById(edges, id); }
int PlannerData::findStop(int64_t id) const { return findById(stops, id); }
int PlannerData::findRoute(int64_t id) const { return findById(routes, id); }

float lenght(Vec2 a, Vec2 b) {
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// Each axis is tested on its own with strict <, so with eps 0 no two points are ever equal.
bool equal_points(const Vec2* a, const Vec2* b, float eps) {
  return std::fabs(a->x - b->x) < eps && std::fabs(a->y - b->y) < eps;
}

bool index_of_vec(int value, const std::vector<int>& v) { return std::find(v.begin(), v.end(), value) != v.end(); }

float getSumLen(const std::vector<vwf_way_res>& legs) {
  float sum = 0;
  for (const auto& leg : legs) sum += leg.cost;
  return sum;
}

bool PprojectionSegment(Vec2 a, Vec2 b, Vec2 p, Vec2* foot) {
  float l = lenght(a, b);
  if (l == 0) {
    *foot = a;
    return true;
  }
  float dx = (b.x - a.x) / l;
  float dy = (b.y - a.y) / l;
  float s = dx * (p.x - a.x) + dy * (p.y - a.y);
  *foot = {a.x + s * dx, a.y + s * dy};
  // t is the foot's position along a-b, measured on x unless the segment is vertical. Example: a
  // (0,0), b (10,0), p (5,3) gives s 5, foot (5,0), t 0.5, true; p (12,1) gives t 1.2, false.
  float t = b.x != a.x ? (foot->x - a.x) / (b.x - a.x) : (foot->y - a.y) / (b.y - a.y);
  return t >= 0 && t <= 1;
}

float Clipping(std::vector<Vec2>* points, const Vec2* start, const Vec2* end, bool keepDirection) {
  std::vector<Vec2>& p = *points;
  std::reverse(p.begin(), p.end());
  const int n = static_cast<int>(p.size());
  int startCut = -1, endCut = -1;
  Vec2 startFoot, endFoot;
  float startBest = 0, endBest = 0;
  // For segment i this is the foot of q when it falls on the segment, else the segment's first
  // point; the last point stands alone.
  auto candidate = [&](int i, Vec2 q) {
    if (i + 1 < n) {
      Vec2 foot;
      if (PprojectionSegment(p[i], p[i + 1], q, &foot)) return foot;
      return p[i];
    }
    return p[n - 1];
  };
  auto findCuts = [&](bool endStrict) {
    startCut = endCut = -1;
    for (int i = 0; i < n; ++i) {
      Vec2 c = candidate(i, *start);
      float d = lenght(c, *start);
      if (startCut < 0 || d < startBest) {
        startCut = i;
        startBest = d;
        startFoot = c;
      }
      Vec2 e = candidate(i, *end);
      float de = lenght(e, *end);
      // The end takes the later of two near-equal segments, so a path that passes a point twice
      // ends at its last passage. The margin is added in double: in float it vanishes once the
      // point is 2 048 units or more from the road, and the earlier segment would win there.
      if (endCut < 0 || (endStrict ? de < endBest : static_cast<double>(de) < static_cast<double>(endBest) + 0.0001)) {
        endCut = i;
        endBest = de;
        endFoot = e;
      }
    }
  };
  findCuts(false);
  // When the start falls after the end, the chain is put back in its first order and searched
  // again, and the end now takes the first of equal segments.
  if (!keepDirection && startCut > endCut) {
    std::reverse(p.begin(), p.end());
    findCuts(true);
  }
  if (n > 0) {
    // Example: n 5, start cut 1, end cut 3: keeping p0..p3 and dropping p0 and p1 leaves
    // startFoot, p2, p3, endFoot. An empty chain stays empty and the length is 0.
    p.resize(static_cast<size_t>(endCut) + 1);
    if (static_cast<size_t>(startCut) + 1 <= p.size()) p.erase(p.begin(), p.begin() + startCut + 1);
    p.insert(p.begin(), startFoot);
    p.push_back(endFoot);
  }
  float len = 0;
  for (size_t i = 1; i < p.size(); ++i) len += lenght(p[i - 1], p[i]);
  return len;
}

void ThinPoints(std::vector<Vec2>* points) {
  std::vector<Vec2>& p = *points;
  size_t w = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    // Each point is compared only with the next, so a slowly drifting run collapses to its last
    // point.
    if (i + 1 < p.size() && equal_points(&p[i], &p[i + 1], 0.01f)) continue;
    p[w++] = p[i];
  }
  p.resize(w);
}
