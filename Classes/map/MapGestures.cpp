// The map view's own touch handling: pan, pinch across levels, fling, double tap, and the single tap
// that finds what lies under the finger (cameras, houses, stops, roads) and tells the observer.

#include <algorithm>
#include <cmath>

#include "core/SQDB.h"
#include "map/EAGLView.h"

namespace {

float distance(platform::Point a, platform::Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The even-odd rule over a closed ring; the y comparison comes first, so an edge with equal ends is
// never divided by.
bool ringContains(const std::vector<Vec2>& verts, int32_t first, int32_t count, Vec2 p) {
  bool inside = false;
  // j trails i, so the first edge checked is the closing one from the last vertex to the first.
  for (int32_t i = 0, j = count - 1; i < count; j = i++) {
    const Vec2 a = verts[static_cast<size_t>(first + i)], b = verts[static_cast<size_t>(first + j)];
    // Each edge the point's horizontal line crosses to the right flips the flag. For a square
    // (0,0)-(10,10) and the point (5,5), only the right edge is crossed, so the point is inside.
    if ((p.y < a.y) != (p.y < b.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y)) inside = !inside;
  }
  return inside;
}

// The middle of a house's outline, for houses that carry no label centre.
Vec2 ringCentre(const std::vector<Vec2>& verts, int32_t first, int32_t count) {
  // This is the centre of the bounding box, not the area centroid. The caller guarantees count is
  // at least 1.
  Vec2 lo = verts[static_cast<size_t>(first)], hi = lo;
  for (int32_t i = 1; i < count; ++i) {
    const Vec2 v = verts[static_cast<size_t>(first + i)];
    lo.x = std::min(lo.x, v.x), lo.y = std::min(lo.y, v.y);
    hi.x = std::max(hi.x, v.x), hi.y = std::max(hi.y, v.y);
  }
  return {(lo.x + hi.x) / 2, (lo.y + hi.y) / 2};
}

}  // namespace

// Touches are ignored during a zoom animation, without a city, or without a zoom rectangle.
bool EAGLView::touchable() const { return !AnimateZoom && hasCity_ && CurrentZoomRect; }

void EAGLView::touchesBegan(const std::vector<platform::UITouch>&, const platform::UIEvent& event) {
  setNeedsDraw();
  if (!touchable()) return;
  // Any new touch cancels a pending single tap, so a double tap does not also run MapClick.
  if (timer) {
    timer->invalidate();
    timer.reset();
  }
  const auto& all = event.allTouches;
  // A double tap below the top level starts the animated zoom about the finger. At the top level
  // it does nothing.
  if (all.size() == 1 && all[0].tapCount == 2 && zoom != TopZoom()) {
    ZoomPoint = all[0].location;
    AnimateZoom = true;
    observer().mapMovedByHand();
  }
  // Two fingers set the pinch baseline that touchesMoved compares against.
  if (all.size() == 2) touchesDistance = distance(all[0].location, all[1].location);
}

void EAGLView::touchesMoved(const std::vector<platform::UITouch>&, const platform::UIEvent& event) {
  setNeedsDraw();
  if (!touchable()) return;
  const auto& all = event.allTouches;
  if (all.size() == 1) {
    // Dragging cancels any fling. The last finger step is kept as the fling vector.
    NeedDecelerate = false;
    DecelerationVector = {all[0].location.x - all[0].previousLocation.x,
                          all[0].location.y - all[0].previousLocation.y};
    pos.x -= DecelerationVector.x;
    pos.y -= DecelerationVector.y;
    ClampPosition();
    LastMoveTime = platform::RunLoop::main().now();
    IsMoving = true;
    observer().mapMovedByHand();
  } else if (all.size() == 2 && touchesDistance != -1.0f) {
    const float d = distance(all[0].location, all[1].location);
    ZoomPoint = {frameWidth / 2, frameHeight / 2};
    const float vPrev = CurrentZoomValueForLayer;
    float& v = CurrentZoomValueForLayer;
    // Spreading the fingers 50 px with ZoomValueForChangeLayer 1 raises v by 0.5.
    v += (d - touchesDistance) / 100.0f * ZoomValueForChangeLayer;
    // At the first or top level, v is held at 1. Past 1 + ZoomValueForChangeLayer the view moves
    // up a level. Below 1 it moves down a level and starts at the top of that level's range.
    if ((v < 1.0f && zoom == StartZoom) || (v > 1.0f && zoom >= TopZoom())) {
      v = 1.0f;
    } else if (v > ZoomValueForChangeLayer + 1) {
      SetZoom(zoom + 1);
    } else if (v < 1.0f) {
      SetZoom(zoom - 1);
      v = 1.0f + ZoomValueForChangeLayer;
    }
    // The map point under ZoomPoint, (ZoomPoint + pos) / vPrev, stays under it at the new scale v.
    pos.x = (ZoomPoint.x + pos.x) / vPrev * v - ZoomPoint.x;
    pos.y = (ZoomPoint.y + pos.y) / vPrev * v - ZoomPoint.y;
    ClampPosition();
    // The baseline moves forward, so each move adds only its own change.
    touchesDistance = d;
    if (camerasShown()) updateCameraBuffers();
    IsZooming = true;
  }
}

void EAGLView::touchesEnded(const std::vector<platform::UITouch>&, const platform::UIEvent& event) {
  setNeedsDraw();
  if (!touchable()) return;
  const auto& all = event.allTouches;
  if (all.size() == 1) {
    const platform::UITouch& t = all[0];
    // Only a tap without drag or pinch counts. It is stored in scaled map coordinates and handled
    // after kTapDelay, so a second tap can still cancel it.
    if (!IsMoving && !IsZooming && t.tapCount == 1) {
      clickPoint = {t.location.x + pos.x, t.location.y + pos.y};
      if (!timer) timer = platform::RunLoop::main().scheduleTimer(kTapDelay, false, [this] { MapClick(); });
    }
    const double now = platform::RunLoop::main().now();
    // A release within 0.1 s of the last move, with a step over 0.5 px on either axis, starts a
    // fling. From here LastMoveTime holds that gap, not a time stamp.
    if (now - LastMoveTime < 0.1 && (std::fabs(DecelerationVector.x) > 0.5f || std::fabs(DecelerationVector.y) > 0.5f)) {
      LastMoveTime = now - LastMoveTime;
      NeedDecelerate = true;
      MovingTime = 0;
    }
    IsMoving = false;
  }
  // Every release clears the pinch baseline, so a finger left on the screen does not continue a
  // pinch.
  touchesDistance = -1.0f;
  IsZooming = false;
}

float EAGLView::PointToSegmentDist(CGPoint p, CGPoint a, CGPoint b) {
  const float dx = b.x - a.x, dy = b.y - a.y;
  // t is the projection of p onto the segment, times the squared length. A zero-length segment
  // gives t 0 and returns the distance to a without dividing.
  const float t = dx * (p.x - a.x) + dy * (p.y - a.y);
  const float len2 = dx * dx + dy * dy;
  if (t <= 0) return std::hypot(p.x - a.x, p.y - a.y);
  if (t >= len2) return std::hypot(p.x - b.x, p.y - b.y);
  const float k = t / len2;
  return std::hypot(p.x - (a.x + dx * k), p.y - (a.y + dy * k));
}

void EAGLView::MapClick() {
  setNeedsDraw();
  if (timer) {
    timer->invalidate();
    timer.reset();
  }
  if (!CurrentZoomRect) return;
  if (tapCamera()) return;
  const float v = CurrentZoomValueForLayer;
  // The tap is taken back to level units before the tile is looked up.
  const CGPoint p = {clickPoint.x / v, clickPoint.y / v};
  MapSegmentGL* tile = cachedTileAt(p.x, p.y);
  if (!tile || tile->empty || (tile->houses.empty() && tile->roads.empty())) return;
  bool goOn = false;
  // A tap on the house already selected sets goOn, so stops and roads still get a chance.
  if (tapHouse(*tile, p, &goOn) && !goOn) return;
  bool stopNear = false;
  if (tapStop(*tile, p, &stopNear)) return;
  // A road is tried only when no stop lies within 16 units of the tap.
  if (!stopNear) tapRoad(*tile, p);
}

bool EAGLView::tapCamera() {
  if (!camerasShown()) return false;
  // A copy: showing a camera may replace the list.
  const std::vector<CameraItemPtr> cams = cameras_;
  for (const CameraItemPtr& c : cams) {
    if (c && c->IsIntersect(clickPoint.x, clickPoint.y)) {
      observer().mapDidTapCamera(c);
      return true;
    }
  }
  return false;
}

bool EAGLView::tapHouse(MapSegmentGL& tile, CGPoint p, bool* goOn) {
  const auto& verts = tile.HouseVerts;
  for (const auto& [id, h] : tile.houses) {
    // A house whose outline range runs outside the vertex array is skipped. The sum is taken in 64
    // bits so it cannot overflow.
    if (id == 0 || !h || h->PolyCount <= 0 || h->PolyOffset < 0 ||
        int64_t{h->PolyOffset} + h->PolyCount > static_cast<int64_t>(verts.size()))
      continue;
    if (!ringContains(verts, h->PolyOffset, h->PolyCount, {p.x, p.y})) continue;
    // A tap on the selected house, or on another house of its group, is passed on rather than
    // reselected.
    if (SelectedHouse && (SelectedHouse->houseId == h->houseId ||
                          (h->houseGroupId != 0 && SelectedHouse->houseGroupId == h->houseGroupId))) {
      *goOn = true;
      return true;
    }
    // The hit stays alive whatever the calls below do to the tile's selection.
    const HousePtr hit = h;
    if (SelectedHouse) UnselectHouse();
    SelectedHouse = hit;
    // When the observer shows an address, the flag goes to the label centre, or to the outline's
    // centre for an unlabelled house. Otherwise only SelectedHouseCounter changes.
    if (observer().mapDidTapHouse(hit->houseId, hit->houseGroupId)) {
      const Vec2 c = hit->Text.empty() ? ringCentre(verts, hit->PolyOffset, hit->PolyCount) : hit->Center;
      ShowAnimFlag({c.x, c.y});
    } else {
      ++SelectedHouseCounter;
    }
    houseId = 0;
    return true;
  }
  return false;
}

bool EAGLView::tapStop(MapSegmentGL& tile, CGPoint p, bool* stopNear) {
  // A copy: showing the stop clears selections, never the tile, but the loop must not care.
  const std::vector<station> stops = tile.stations;
  const SQLockWatch watch;
  for (const station& st : stops) {
    if (st.type == 2) continue;
    // Stops of type 2 are never tapped. The rest count within a 16-unit box around the tap.
    if (std::fabs(st.x - p.x) > 16.0f || std::fabs(st.y - p.y) > 16.0f) continue;
    *stopNear = true;
    // A tap on the stop already selected is consumed without asking again.
    if (st.guid == SelectedStation) return true;
    if (!observer().mapDidTapStop(st.guid)) {
      // Another process holds the file: the next stop would only be asked after the same wait.
      if (watch.refused()) return true;
      continue;
    }
    SelectedStation = st.guid;
    ShowAnimFlag({st.x, st.y});
    return true;
  }
  return false;
}

void EAGLView::tapRoad(MapSegmentGL& tile, CGPoint p) {
  const MapLayer* layer = tile.RoadLayer;
  if (!layer) return;
  const auto& idx = layer->LineIndices;
  const auto& verts = layer->LineVerts;
  for (const road& r : tile.roads) {
    if (r.RoadId == 0) continue;
    for (int k = 0; k < r.LineCount; ++k) {
      const size_t ia = static_cast<size_t>(r.LineOffset) + 2 * static_cast<size_t>(k);
      // A road whose index pair falls outside the arrays stops being checked at that segment.
      if (r.LineOffset < 0 || ia + 1 >= idx.size() || idx[ia] >= verts.size() || idx[ia + 1] >= verts.size()) break;
      const Vec2 a = verts[idx[ia]].pos, b = verts[idx[ia + 1]].pos;
      // A segment within 7 units of the tap reports its road, and the search ends there.
      if (PointToSegmentDist(p, {a.x, a.y}, {b.x, b.y}) >= 7.0f) continue;
      observer().mapDidTapRoad(r.RoadId, r.RoadGroupId);
      return;
    }
  }
}
