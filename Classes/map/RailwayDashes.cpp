/*
 * Cuts each segment of a line layer into 5-unit pieces from its start and keeps every other piece
 * as a white GL_LINES pair. carry is the length still owed to a dash or gap that ran past a
 * segment's end, so the pattern runs on into the next segment. A segment that does not start where
 * the last one ended drops carry but keeps the draw/skip phase.
 */
#include "map/RailwayDashes.h"

#include <cmath>

bool BuildTrainDashes(MapLayer& layer) {
  constexpr float kDash = 5.0f;
  std::vector<MapVertex>& out = layer.TrainVerts;
  out.clear();
  bool draw = true;
  float carry = 0;  // the unfinished dash or gap from the previous segment
  long prevEnd = -1;
  bool complete = true;
  auto add = [&](Vec2 a, Vec2 b) {
    if (!draw) return true;
    // Once a pair would pass kMaxTrainPoints, nothing more is added, and complete turns false,
    // which ends both loops.
    if (out.size() + 2 > kMaxTrainPoints) return false;
    out.emplace_back(a, 255, 255, 255, 255);
    out.emplace_back(b, 255, 255, 255, 255);
    return true;
  };

  size_t pairs = layer.LineIndices.size() / 2;
  for (size_t k = 0; k < pairs && complete; ++k) {
    uint16_t ia = layer.LineIndices[2 * k], ib = layer.LineIndices[2 * k + 1];
    if (ia >= layer.LineVerts.size() || ib >= layer.LineVerts.size()) continue;
    if (prevEnd != -1 && ia != prevEnd) carry = 0;  // a new polyline; the drawing phase is kept
    prevEnd = ib;
    Vec2 A = layer.LineVerts[ia].pos, B = layer.LineVerts[ib].pos;
    float dx = B.x - A.x, dy = B.y - A.y;
    float L = std::sqrt(dx * dx + dy * dy);
    if (!std::isfinite(L)) continue;
    Vec2 u = L > 0 ? Vec2{dx / L, dy / L} : Vec2{0, 0};

    if (carry != 0) {
      // Example: with carry 3 on a 2-unit segment, the whole segment goes to the current piece and
      // 1 unit is still owed.
      if (carry > L) {
        if (!add(A, B)) complete = false;
        carry -= L;
        continue;
      }
      Vec2 m{A.x + carry * u.x, A.y + carry * u.y};
      if (!add(A, m)) complete = false;
      A = m;
      L -= carry;
      draw = !draw;
      carry = 0;
    }
    // The pieces this segment needs must fit what is left, or the line is cut here.
    double pieces = std::ceil(double(L) / kDash);
    // The check is made in double, before the cast to long.
    if (pieces > double(kMaxTrainPoints)) {
      complete = false;
      break;
    }
    for (long i = 0; i < long(pieces) && complete; ++i) {
      float d0 = kDash * float(i), d1 = kDash * float(i + 1);
      Vec2 s{A.x + d0 * u.x, A.y + d0 * u.y};
      Vec2 e{A.x + d1 * u.x, A.y + d1 * u.y};
      if (d1 > L) {
        e = B;
        carry = d1 - L;
      }
      if (!add(s, e)) complete = false;
      if (carry != 0) break;
      draw = !draw;
    }
  }
  layer.TrainCount = int32_t(out.size());
  return complete;
}
