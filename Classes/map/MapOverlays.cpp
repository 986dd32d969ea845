// What the map shows over its tiles: the selected house and street, a transport route, a road path
// or an itinerary with its markers, the dropped flag and the traffic-camera icons.

#include <GLES/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "core/SQDB.h"
#include "core/SearchClass.h"
#include "map/EAGLView.h"
#include "map/TileDecoder.h"
#include "platform/base/Log.h"

using platform::Log;

namespace {

// A bounding box grown point by point; empty until the first point.
struct Box {
  // Both corners are set together by the first add, so width, height and centre may only be read
  // once lo holds a value. Callers either check lo first or add at least one point first.
  std::optional<Vec2> lo, hi;
  void add(Vec2 p) {
    if (!lo) {
      lo = hi = p;
      return;
    }
    lo->x = std::min(lo->x, p.x), lo->y = std::min(lo->y, p.y);
    hi->x = std::max(hi->x, p.x), hi->y = std::max(hi->y, p.y);
  }
  float width() const { return hi->x - lo->x; }
  float height() const { return hi->y - lo->y; }
  Vec2 centre() const { return {(lo->x + hi->x) / 2, (lo->y + hi->y) / 2}; }
};

// A polyline as GL lines. u16 indices reach 65 536 vertices, so a longer line becomes several
// pieces that share their joining point and draw as one.
void appendLines(const std::vector<Vec2>& pts, std::vector<std::shared_ptr<RoadData>>* out) {
  // This is the number of distinct u16 index values, so each piece holds at most this many
  // vertices.
  constexpr size_t kMaxVerts = size_t{std::numeric_limits<uint16_t>::max()} + 1;
  // A single point still yields a RoadData with vertices but no indices and a count of 0, so it
  // draws nothing. An empty list yields nothing at all.
  if (pts.size() < 2) {
    if (!pts.empty()) {
      auto rd = std::make_shared<RoadData>();
      rd->SelectedStreetVerts = pts;
      out->push_back(std::move(rd));
    }
    return;
  }
  // Each piece starts on the last vertex of the piece before it (the step is kMaxVerts - 1), so no
  // segment is lost at the join. Example: 70 000 points give pieces of points 0..65 535 and 65
  // 535..69 999.
  for (size_t first = 0; first + 1 < pts.size(); first += kMaxVerts - 1) {
    const size_t last = std::min(pts.size(), first + kMaxVerts);
    auto rd = std::make_shared<RoadData>();
    rd->SelectedStreetVerts.assign(pts.begin() + static_cast<std::ptrdiff_t>(first),
                                   pts.begin() + static_cast<std::ptrdiff_t>(last));
    const size_t n = rd->SelectedStreetVerts.size();
    // n is at least 2 here, because a piece is only started when a point follows first.
    rd->SelectedStreetIndices.reserve((n - 1) * 2);
    for (size_t i = 0; i + 1 < n; ++i) {
      rd->SelectedStreetIndices.push_back(static_cast<uint16_t>(i));
      rd->SelectedStreetIndices.push_back(static_cast<uint16_t>(i + 1));
    }
    rd->SelectedStreetLineCount = static_cast<int32_t>(rd->SelectedStreetIndices.size());
    out->push_back(std::move(rd));
  }
}

// "x y,x y, x y": pieces that are not two finite numbers are skipped.
std::vector<Vec2> parseRoutePoints(const std::string& text) {
  std::vector<Vec2> pts;
  size_t start = 0;
  // Using <= lets the piece after the last comma be tried too. An empty piece fails strtof and is
  // skipped.
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const std::string piece = text.substr(start, comma - start);
    start = comma + 1;
    const char* s = piece.c_str();
    char* end = nullptr;
    const float x = std::strtof(s, &end);
    // strtof skips leading blanks, so " 30 40" after a comma parses. A piece with no number leaves
    // end at s.
    if (end == s) continue;
    const char* s2 = end;
    const float y = std::strtof(s2, &end);
    if (end == s2) continue;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0' || !std::isfinite(x) || !std::isfinite(y)) continue;
    pts.push_back({x, y});
  }
  return pts;
}

// The marker type of a leg's first point: 0 on foot, else by the type of the stop it starts from.
uint8_t legMarkerType(SearchClass& search, const vwf_way_res& leg) {
  if (leg.routes.empty()) return 0;
  auto rows = search.get_busstop_info(platform::Value(int64_t{leg.from}));
  if (rows.empty()) return 0;
  // Only the first row counts. Stop types 29, 30 and 31 give markers 1, 2 and 3; any other type
  // gives 0.
  switch (platform::lookup(rows.front(), "type").asInt()) {
    case 29: return 1;
    case 30: return 2;
    case 31: return 3;
    default: return 0;
  }
}

station marker(Vec2 p, uint8_t type) {
  station s;
  s.x = p.x;
  s.y = p.y;
  s.type = type;
  return s;
}

}  // namespace

// Keeps the r.z of the last entry of mSizes, walked in order, before the first entry at which the
// w x h box no longer fits strictly inside the view less the room. Example: a 1000 x 800 box in a
// 320 x 480 room fits an entry with ZoomValue 4 (250 x 200) but not one with 2 (500 x 400). If the
// first entry fails, start is used, clamped to StartZoom..TopZoom().
void EAGLView::FitLevel(float w, float h, int start, const FitRoom& room) {
  setNeedsDraw();
  // With no levels known the zoom is left as it is, but a redraw is still asked for.
  if (mSizes.empty()) return;
  const float width = frameWidth - room.left - room.right, height = frameHeight - room.top - room.bottom;
  int candidate = std::max(StartZoom, std::min(start, TopZoom()));
  for (const rectGL& r : mSizes) {
    if (!(w / r.ZoomValue < width && h / r.ZoomValue < height)) break;
    candidate = r.z;
  }
  SetZoom(candidate);
}

EAGLView::FitRoom EAGLView::PathMarkerRoom() const {
  // A marker is drawn at half its image's size standing on its point (the point at its foot), a
  // leg's first marker 10 points to the right of it; a few points more keep it off the view's edge,
  // and so clear of the bars and panels around the view.
  constexpr float kGap = 4, kFirstMarkerShift = 10;
  // Null images are skipped. With none at all, only the fixed gaps remain.
  float w = 0, h = 0;
  for (const auto* image : {&image1, &image2, &image3, &image4, &image5, &image6, &image7, &image8})
    if (*image) {
      w = std::max(w, (*image)->contentSize().width * 0.5f);
      h = std::max(h, (*image)->contentSize().height * 0.5f);
    }
  // Example: a widest image 40 wide and a tallest 60 high give w = 20 and h = 30, so the values
  // are 14, 34, 24 and 4.
  return {w / 2 + kGap, h + kGap, w / 2 + kFirstMarkerShift + kGap, kGap};
}

void EAGLView::FitPathBox(float x0, float y0, float x1, float y1) {
  const FitRoom room = PathMarkerRoom();
  FitLevel(x1 - x0, y1 - y0, StartZoom, room);
  // FitLevel leaves no current level when no sizes are known, and then the position is left alone.
  if (!CurrentZoomRect) return;
  // The box's centre goes to the middle of what the room leaves of the view.
  const float zv = CurrentZoomRect->ZoomValue;
  // Box coordinates are divided by ZoomValue into the chosen level's units. The shift is half the
  // difference between opposite room sides, in view points.
  SetPosition({(x0 + x1) / 2 / zv + (room.right - room.left) / 2, (y0 + y1) / 2 / zv + (room.bottom - room.top) / 2});
}

// Only reads: the view's selection is not touched here, so ShowObject can check the lock watch
// before anything shown is cleared.
EAGLView::ObjectShape EAGLView::ReadObject(const SearchItem& item) const {
  ObjectShape shape;
  if (item.Type == "bus") return shape;  // its place comes with it
  if (item.Type == "route") {
    Box box;
    // Every row's points grow one box, so place and size cover all pieces of the route. A row
    // whose text parses to nothing adds no point.
    for (const auto& row : search_->get_route_points(item.Name)) {
      std::vector<Vec2> pts = parseRoutePoints(platform::lookup(row, "points").asText());
      for (Vec2 p : pts) box.add(p);
      appendLines(pts, &shape.routeLines);
    }
    // With no point parsed, place stays empty and ShowObject neither moves nor places anything for
    // the route.
    if (box.lo) {
      shape.place = box.centre();
      shape.routeSize = {box.width(), box.height()};
    }
  } else if (db_) {
    shape.place = search_->get_house_place(item.uuid, item.goid);
    if (item.Type == "street") shape.streetLines = ReadStreet(item.uuid, item.goid);
  }
  return shape;
}

void EAGLView::ShowObject(const SearchItemPtr& item, int mode) {
  if (!item) {
    setNeedsDraw();
    return;
  }
  // The watch is created before the reads so that refused() covers every query ReadObject makes.
  SQLockWatch watch;
  const ObjectShape shape = ReadObject(*item);
  // Another process held the file: the map keeps what it shows rather than lose it for nothing.
  if (watch.refused()) return;
  ShowObject(item, mode, shape);
}

// Modes as the code reads them. 0 clears, then selects without moving. 1 clears, moves, drops the
// flag and selects. 2 keeps the old selection and only moves. 3 keeps it and only adds a route's
// lines or the stop's id. Any other value acts as 1.
void EAGLView::ShowObject(const SearchItemPtr& item, int mode, const ObjectShape& shape) {
  setNeedsDraw();
  if (!item) return;
  const bool keep = mode == 2 || mode == 3;
  const bool move = mode != 0 && mode != 3;
  if (!keep) {
    UnSelectRoute();
    UnselectHouse();
    UnSelectStreet();
    HideAnimFlag();
    SelectedStation = 0;
  }
  float x = -1, y = -1;
  if (item->Type == "bus") {
    x = item->x, y = item->y;
    SelectedStation = item->uuid;
    if (move) SetZoom(8);
  } else if (item->Type == "route") {
    // Lines are appended, so with mode 2 or 3 they join any route already shown.
    routes.insert(routes.end(), shape.routeLines.begin(), shape.routeLines.end());
    if (shape.place) {
      x = shape.place->x, y = shape.place->y;
      if (move) FitLevel(shape.routeSize.x, shape.routeSize.y, StartZoom + 1);
    }
  } else if (db_) {
    if (shape.place) {
      x = shape.place->x;
      y = shape.place->y;
    }
    if (move) SetZoom(8);
  }
  // -1 marks a missing place. Places are then divided by ZoomValue into the current level's units,
  // which SetPosition, the flag and SelectHouse take.
  if (x == -1 || y == -1 || mode == 3 || !CurrentZoomRect) return;
  x /= CurrentZoomRect->ZoomValue;
  y /= CurrentZoomRect->ZoomValue;
  if (mode != 0) {
    SetPosition({x, y});
    if (mode == 2) return;
    if (item->Type != "route") ShowAnimFlag({x, y});
  }
  if (item->Type == "f" || item->Type == "house")
    SelectHouse(item->uuid, x, y);
  else if (item->Type == "street")
    SelectStreetLines(shape.streetLines);
}

// Tiles are numbered row by row: n = ceil(level width / kTileSize) columns and p = column + row *
// n. Example, if kTileSize is 512: a level 1300 wide gives n = 3, and (600, 1100) gives 1 + 2 * 3
// = 7.
MapSegmentGL* EAGLView::cachedTileAt(float x, float y) const {
  // The !(x >= 0) form also turns away NaN.
  if (!CurrentZoomRect || !(x >= 0) || !(y >= 0) || x >= CurrentZoomRect->width || y >= CurrentZoomRect->height)
    return nullptr;
  const int n = static_cast<int>(std::ceil(CurrentZoomRect->width * (1.0f / kTileSize)));
  const int p = static_cast<int>(x / kTileSize) + static_cast<int>(y / kTileSize) * n;
  auto it = mSegments.find(getSegmentKey(p, zoom));
  return it == mSegments.end() ? nullptr : it->second.get();
}

// houseId is left non-zero only when the point is on the level but no tile is cached there;
// otherwise it ends as 0.
void EAGLView::SelectHouse(int id, float x, float y) {
  setNeedsDraw();
  houseId = 0;
  if (!CurrentZoomRect) return;
  const bool onLevel = x >= 0 && y >= 0 && x < CurrentZoomRect->width && y < CurrentZoomRect->height;
  if (!onLevel) return;
  MapSegmentGL* tile = cachedTileAt(x, y);
  if (!tile) {
    houseId = id;
    return;
  }
  auto h = tile->houses.find(id);
  if (h == tile->houses.end()) return;
  // SelectedHouses is not cleared here, so houses accumulate until UnselectHouse recolours and
  // drops them all.
  ++SelectedHouseCounter;
  ApplyColorToHouse(h->second, true);
  SelectedHouses.push_back(h->second);
  SelectedHouse = h->second;
}

void EAGLView::UnselectHouse() {
  setNeedsDraw();
  SelectedHouse.reset();
  for (const HousePtr& h : SelectedHouses) ApplyColorToHouse(h, false);
  SelectedHouses.clear();
}

std::vector<std::shared_ptr<RoadData>> EAGLView::ReadStreet(int id, int goid) const {
  std::vector<std::shared_ptr<RoadData>> lines;
  if (!db_) return lines;
  // A non-zero goid is used in preference to id. Each row is decoded on its own, and rows without
  // bytes, or that fail to decode, are dropped.
  auto rows = goid != 0 ? db_->resultsOfQuery("SELECT RoadData FROM RoadInfo WHERE goid = ?1", {goid})
                        : db_->resultsOfQuery("SELECT RoadData FROM RoadInfo WHERE id = ?1", {id});
  for (const auto& row : rows) {
    const platform::Value& blob = platform::lookup(row, "RoadData");
    if (!blob.isBytes() || blob.bytes().empty()) continue;
    const auto& bytes = blob.bytes();
    if (auto rd = DecodeRoadInfo(BlobSpan(bytes.data(), bytes.size()))) lines.push_back(std::move(rd));
  }
  return lines;
}

void EAGLView::SelectStreet(int id, int goid) {
  // Without a database the street and house selections are still cleared.
  if (!db_) {
    setNeedsDraw();
    UnSelectStreet();
    UnselectHouse();
    return;
  }
  SelectStreetLines(ReadStreet(id, goid));
}

void EAGLView::SelectStreetLines(std::vector<std::shared_ptr<RoadData>> lines) {
  setNeedsDraw();
  // The old street and house go before the new lines are stored, so selecting a street always ends
  // a house selection.
  UnSelectStreet();
  UnselectHouse();
  RoadDataArray = std::move(lines);
}

void EAGLView::UnSelectStreet() {
  setNeedsDraw();
  RoadDataArray.clear();
}
void EAGLView::UnSelectRoute() {
  setNeedsDraw();
  routes.clear();
}

void EAGLView::ShowPath(const std::vector<Vec2>* v) {
  setNeedsDraw();
  UnselectPath();
  // The last point of v is dropped, so v needs at least 3 points to leave a line of 2. With fewer,
  // the old path is cleared and nothing is shown.
  if (!v || v->size() < 3) return;
  const std::vector<Vec2> pts(v->begin(), v->end() - 1);
  appendLines(pts, &paths);
  pathsPoints.push_back(marker(pts.front(), 5));
  pathsPoints.push_back(marker(pts.back(), 5));
  Box box;
  for (Vec2 p : pts) box.add(p);
  // box.lo is set here because pts holds at least 2 points.
  FitPathBox(box.lo->x, box.lo->y, box.hi->x, box.hi->y);
}

// recs holds itineraries one after another, each starting at a record with leg_no 0. variant picks
// the nth such start, counting from 0. A variant with no match falls back to record 0. Legs are
// drawn up to the next leg_no 0.
void EAGLView::ShowPublicRoute(std::span<const vwf_way_res> recs, int variant) {
  setNeedsDraw();
  UnselectPath();
  const size_t count = recs.size();
  if (count == 0) return;
  size_t start = 0;
  int seen = -1;
  for (size_t j = 0; j < count; ++j) {
    if (recs[j].leg_no != 0) continue;
    if (++seen == variant) {
      start = j;
      break;
    }
  }
  Box box;
  for (size_t j = start; j < count; ++j) {
    if (j != start && recs[j].leg_no == 0) break;
    const vwf_way_res& leg = recs[j];
    // A leg with no points gets no marker, no lines and no fit.
    if (leg.points.empty()) continue;
    pathsPoints.push_back(marker(leg.points.front(), legMarkerType(*search_, leg)));
    const bool lastOfAll = j + 1 == count;
    // The end marker (type 4) goes on the last point of the record that is last overall, or of one
    // followed by another itinerary's first leg. It is not placed on the start record unless that
    // is the last record.
    const bool endsItinerary = j != start && j + 1 < count && recs[j + 1].leg_no == 0;
    if (lastOfAll || endsItinerary) pathsPoints.push_back(marker(leg.points.back(), 4));
    appendLines(leg.points, &paths);
    for (Vec2 p : leg.points) box.add(p);
    // The view is refitted after every leg; the box keeps growing, so the final fit covers all
    // legs drawn.
    FitPathBox(box.lo->x, box.lo->y, box.hi->x, box.hi->y);
  }
}

void EAGLView::ShowAnimFlag(CGPoint p) {
  setNeedsDraw();
  _flagPoint = p;
  _flagOffsetY = 200.0f;
  DrawAnimFlag = true;
}

void EAGLView::HideAnimFlag() {
  setNeedsDraw();
  DrawAnimFlag = false;
}

// --- camera icons ---

namespace {
constexpr float kCamW = 29.5f, kCamH = 23.5f;
}  // namespace

// Sizes both arrays to 12 floats per camera (two triangles of 2D points), writes the fixed texture
// coordinates once, then lets updateCameraBuffers place the vertices.
void EAGLView::createCameraBuffers() {
  const size_t n = cameras_.size();
  _camVerts.assign(n * 12, 0.0f);
  _camTextureCoords.resize(n * 12);
  // Texture corners follow the order of the six vertices in updateCameraBuffers: (x0,y0), (x0,y1),
  // (x1,y0), (x1,y0), (x0,y1), (x1,y1).
  static const float kTex[12] = {0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1};
  for (size_t i = 0; i < n; ++i) std::copy(kTex, kTex + 12, _camTextureCoords.begin() + static_cast<std::ptrdiff_t>(i * 12));
  RecreateCameraBuffers = false;
  updateCameraBuffers();
}

void EAGLView::updateCameraBuffers() {
  const auto& cams = cameras_;
  // The list may have changed under the arrays (another city): they follow it, never the reverse.
  if (_camVerts.size() != cams.size() * 12 || _camTextureCoords.size() != cams.size() * 12) {
    createCameraBuffers();
    return;
  }
  if (!CurrentZoomRect) return;
  // k brings a camera's stored position to the current level. Each icon is kCamW x kCamH with its
  // bottom centre on the point. Example: (100, 50) gives a corner at (85.25, 26.5).
  const float k = CurrentZoomValueForLayer / CurrentZoomRect->ZoomValue;
  for (size_t i = 0; i < cams.size(); ++i) {
    CameraItem& c = *cams[i];
    const float x0 = c.posX * k - kCamW / 2, y0 = c.posY * k - kCamH;
    c.rectX = x0;
    c.rectY = y0;
    const float v[12] = {x0, y0, x0, y0 + kCamH, x0 + kCamW, y0, x0 + kCamW, y0, x0, y0 + kCamH, x0 + kCamW, y0 + kCamH};
    std::copy(v, v + 12, _camVerts.begin() + static_cast<std::ptrdiff_t>(i * 12));
  }
  // With no current level the function returns before this point, so the flag stays set.
  UpdateCameraBuffers = false;
}

void EAGLView::drawCameras() {
  if (_camVerts.empty() || !CameraTexture) return;
  // n counts the whole cameras both arrays cover; each one draws 6 vertices.
  const size_t n = std::min(_camVerts.size(), _camTextureCoords.size()) / 12;
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glColor4f(1, 1, 1, 1);
  // The picture fills only part of its power-of-two texture.
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  glScalef(CameraTexture->maxS(), CameraTexture->maxT(), 1);
  glBindTexture(GL_TEXTURE_2D, CameraTexture->name());
  glVertexPointer(2, GL_FLOAT, 0, _camVerts.data());
  glTexCoordPointer(2, GL_FLOAT, 0, _camTextureCoords.data());
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(n * 6));
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}
