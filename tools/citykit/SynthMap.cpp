// The map tables of the synthetic city: MapInfo (one row per zoom level), MapTiles (the three blobs
// of every 512 x 512 tile of every level), HouseInfo and RoadInfo, all from the one city model so
// houses, streets and stops on the map are the ones of the directory and the transport tables.
//
// Levels halve the scale from one to the next, the finest (9) at two level units per metre, the
// coarsest the first that shows the whole city on about one screen. Each level shows what reads at
// its scale: main streets first, then all streets, then lanes, houses and their numbers; areas and
// the railway everywhere. Lines are clipped to their tile, so neighbouring tiles never draw over each
// other; polygons are kept whole (a house belongs to the tile of its centre, an area to every tile it
// touches) because the view draws tiles unclipped.

// Records are written with designated initializers that leave the defaults of the rest.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "citykit/MapBlobEncoder.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "platform/base/Log.h"

namespace citykit {

namespace {

constexpr double kTile = 512;
constexpr int kFinestLevel = 9;
// Where the city lies in projected metres (the level origin of MapInfo is these divided by ZoomValue).
constexpr double kWestEasting = 618000, kSouthNorthing = 6090000;
// Text width estimate for placing labels: DejaVu at the label size averages this per letter.
constexpr double kLetterWidth = 6.5;
constexpr size_t kMaxLayerVerts = 65535, kMaxRoadIndices = 32767;

struct Level {
  int z;
  double zv;  // map units per level unit
  int cols, rows;
  bool houses() const { return zv <= 2; }
  bool houseNumbers() const { return zv <= 1; }
  bool stops() const { return zv <= 2; }
  bool metro() const { return zv <= 8; }
  bool shows(StreetKind k) const {
    switch (k) {
      case StreetKind::Avenue:
      case StreetKind::Highway:
      case StreetKind::Embankment: return true;
      case StreetKind::Boulevard:
      case StreetKind::Street: return zv <= 4;
      case StreetKind::Lane: return zv <= 2;
    }
    return false;
  }
  bool streetLabel(StreetKind k) const {
    if (k == StreetKind::Lane) return zv <= 1;
    if (k == StreetKind::Street || k == StreetKind::Boulevard) return zv <= 2;
    return zv <= 4;
  }
};

std::vector<Level> levelsFor(const SynthCity& c) {
  std::vector<Level> out;
  for (int z = kFinestLevel; z >= 0; --z) {
    double zv = 0.5 * std::pow(2.0, kFinestLevel - z);
    int cols = std::max(1, int(std::ceil(c.width / zv / kTile))), rows = std::max(1, int(std::ceil(c.height / zv / kTile)));
    out.insert(out.begin(), Level{z, zv, cols, rows});
    // Enough once the whole city fits on about one phone screen, with at least three levels.
    if (out.size() >= 3 && std::max(c.width, c.height) / zv <= 480) break;
  }
  return out;
}

struct Colour {
  uint8_t r, g, b;
};

Colour areaColour(AreaKind k) {
  switch (k) {
    case AreaKind::Park: return {176, 214, 156};
    case AreaKind::Water: return {156, 196, 232};
    case AreaKind::Square: return {222, 216, 204};
    case AreaKind::Industrial: return {214, 204, 206};
  }
  return {200, 200, 200};
}

Colour roadColour(StreetKind k) {
  switch (k) {
    case StreetKind::Avenue:
    case StreetKind::Highway: return {255, 226, 150};
    case StreetKind::Embankment:
    case StreetKind::Boulevard: return {255, 244, 214};
    default: return {255, 255, 255};
  }
}

Colour houseColour(int floors) {
  if (floors >= 10) return {186, 178, 196};
  if (floors >= 5) return {204, 192, 178};
  return {216, 200, 168};
}

// Ear clipping of a simple polygon; returns triangles as indices into the polygon's points.
std::vector<uint16_t> triangulate(const SynthLine& poly) {
  size_t n = poly.size();
  std::vector<uint16_t> out;
  if (n < 3) return out;
  double area = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& a = poly[i];
    const auto& b = poly[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  std::vector<uint16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint16_t(area >= 0 ? i : n - 1 - i);
  auto cross = [&](uint16_t a, uint16_t b, uint16_t c) {
    return (poly[b].x - poly[a].x) * (poly[c].y - poly[a].y) - (poly[b].y - poly[a].y) * (poly[c].x - poly[a].x);
  };
  auto inside = [&](uint16_t p, uint16_t a, uint16_t b, uint16_t c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
  };
  size_t guard = 0;
  while (v.size() > 3 && guard++ < n * n) {
    bool clipped = false;
    for (size_t i = 0; i < v.size(); ++i) {
      uint16_t a = v[(i + v.size() - 1) % v.size()], b = v[i], c = v[(i + 1) % v.size()];
      if (cross(a, b, c) <= 0) continue;
      bool ear = true;
      for (uint16_t p : v)
        if (p != a && p != b && p != c && inside(p, a, b, c)) {
          ear = false;
          break;
        }
      if (!ear) continue;
      out.insert(out.end(), {a, b, c});
      v.erase(v.begin() + long(i));
      clipped = true;
      break;
    }
    if (!clipped) break;
  }
  // Whatever is left (three points, or a degenerate rest) as a fan.
  for (size_t i = 1; i + 1 < v.size(); ++i) out.insert(out.end(), {v[0], v[i], v[i + 1]});
  return out;
}

// Clips the segment a-b to the rectangle; false when nothing of it lies inside.
bool clip(double x0, double y0, double x1, double y1, SynthPoint& a, SynthPoint& b) {
  double t0 = 0, t1 = 1, dx = b.x - a.x, dy = b.y - a.y;
  double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  SynthPoint s{a.x + t0 * dx, a.y + t0 * dy}, e{a.x + t1 * dx, a.y + t1 * dy};
  a = s;
  b = e;
  return !(t0 == t1);
}

struct Bounds {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  void add(const SynthPoint& p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
};

struct TileBuild {
  LayerRecord areas{.type = 0};
  LayerRecord rail{.type = 1, .lineKind = 1};
  LayerRecord roads{.type = 1, .lineKind = 2};
  TileRoads roadBlob;
  TileStatic labels;
  TileHouses houses;
  std::vector<SynthPoint> labelSpots;  // where street labels already stand (level units)
};

// Appends a run of segments to a line layer, sharing the vertex where one segment starts at the
// previous one's end (the railway dashes run on across shared vertices). Returns the number added,
// or 0 when the layer has no room for them.
size_t addSegments(LayerRecord& layer, const std::vector<std::pair<SynthPoint, SynthPoint>>& segs, Colour c,
                   size_t maxIndices) {
  if (layer.verts.size() + 2 * segs.size() > kMaxLayerVerts || layer.indices.size() + 2 * segs.size() > maxIndices)
    return 0;
  bool haveLast = false;
  SynthPoint last;
  for (const auto& [a, b] : segs) {
    if (!(haveLast && a.x == last.x && a.y == last.y))
      layer.verts.emplace_back(Vec2{float(a.x), float(a.y)}, c.r, c.g, c.b, 255);
    layer.indices.push_back(uint16_t(layer.verts.size() - 1));
    layer.verts.emplace_back(Vec2{float(b.x), float(b.y)}, c.r, c.g, c.b, 255);
    layer.indices.push_back(uint16_t(layer.verts.size() - 1));
    last = b;
    haveLast = true;
  }
  return segs.size();
}

class MapWriter {
 public:
  MapWriter(SQDB& db, const SynthCity& c) : db_(db), c_(c) {}

  bool write() {
    levels_ = levelsFor(c_);
    for (const SynthArea& a : c_.areas) areaTriangles_.push_back(triangulate(a.outline));
    for (const SynthHouse& h : c_.houses) houseTriangles_.push_back(triangulate(h.outline));
    bool ok = writeLevels() && writeHouseInfo() && writeRoadInfo();
    for (const Level& l : levels_) ok = writeTiles(l) && ok;
    if (skipped_) platform::Log("synthetic map: %d line pieces did not fit their tile and were left out", skipped_);
    return ok;
  }

 private:
  bool exec(sqlite3_stmt* st, const SQParams& params) {
    for (size_t i = 0; i < params.size(); ++i) SQBind(st, int(i) + 1, params[i]);
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) platform::Log("synthetic map: insert failed: %s", sqlite3_errmsg(db_.db()));
    return rc == SQLITE_DONE;
  }

  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_.db(), sql, -1, &st, nullptr) != SQLITE_OK)
      platform::Log("synthetic map: %s: %s", sql, sqlite3_errmsg(db_.db()));
    return st;
  }

  bool writeLevels() {
    sqlite3_stmt* st = prepare("INSERT INTO MapInfo (x, y, width, height, ZoomNum, ZoomValue) VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    if (!st) return false;
    bool ok = true;
    for (const Level& l : levels_)
      ok = exec(st, {kWestEasting / l.zv, kSouthNorthing / l.zv, c_.width / l.zv, c_.height / l.zv, l.z, l.zv}) && ok;
    sqlite3_finalize(st);
    return ok;
  }

  bool writeHouseInfo() {
    sqlite3_stmt* st = prepare("INSERT INTO HouseInfo (id, x, y) VALUES (?1, ?2, ?3)");
    if (!st) return false;
    bool ok = true;
    for (const SynthHouse& h : c_.houses)
      ok = exec(st, {Value(h.id), std::round(h.center.x * 100) / 100, std::round(h.center.y * 100) / 100}) && ok;
    // Streets are found on the map by their place too: a road's row holds the middle of its line.
    for (const SynthRoad& r : c_.roads) {
      const SynthPoint& a = r.points[(r.points.size() - 1) / 2];
      const SynthPoint& b = r.points[r.points.size() / 2];
      ok = exec(st, {Value(r.id), std::round((a.x + b.x) / 2 * 100) / 100, std::round((a.y + b.y) / 2 * 100) / 100}) && ok;
    }
    sqlite3_finalize(st);
    return ok;
  }

  bool writeRoadInfo() {
    sqlite3_stmt* st = prepare("INSERT INTO RoadInfo (id, goid, RoadData) VALUES (?1, ?2, ?3)");
    if (!st) return false;
    bool ok = true;
    for (const SynthRoad& r : c_.roads) {
      StreetLines s;
      for (const SynthPoint& p : r.points) s.verts.push_back(Vec2{float(p.x), float(p.y)});
      for (size_t i = 0; i + 1 < r.points.size(); ++i) s.indices.insert(s.indices.end(), {uint16_t(i), uint16_t(i + 1)});
      ok = exec(st, {Value(r.id), Value(r.goid), Value(encodeStreetLines(s))}) && ok;
    }
    sqlite3_finalize(st);
    return ok;
  }

  int tileOf(const Level& l, double x, double y) const {
    int col = std::clamp(int(std::floor(x / kTile)), 0, l.cols - 1);
    int row = std::clamp(int(std::floor(y / kTile)), 0, l.rows - 1);
    return col + row * l.cols;
  }

  // Every tile the bounds (level units) touch.
  template <typename F>
  void forTiles(const Level& l, const Bounds& b, F f) const {
    int c0 = std::clamp(int(std::floor(b.x0 / kTile)), 0, l.cols - 1), c1 = std::clamp(int(std::floor(b.x1 / kTile)), 0, l.cols - 1);
    int r0 = std::clamp(int(std::floor(b.y0 / kTile)), 0, l.rows - 1), r1 = std::clamp(int(std::floor(b.y1 / kTile)), 0, l.rows - 1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) f(c + r * l.cols, c * kTile, r * kTile);
  }

  // A polyline (map units) clipped into every tile it crosses; `add` gets each tile's run of segments.
  template <typename F>
  void clipLine(const Level& l, const SynthLine& line, F add) const {
    std::map<int, std::vector<std::pair<SynthPoint, SynthPoint>>> pieces;
    for (size_t i = 0; i + 1 < line.size(); ++i) {
      SynthPoint a{line[i].x / l.zv, line[i].y / l.zv}, b{line[i + 1].x / l.zv, line[i + 1].y / l.zv};
      Bounds bb;
      bb.add(a);
      bb.add(b);
      forTiles(l, bb, [&](int pos, double tx, double ty) {
        SynthPoint s = a, e = b;
        if (clip(tx, ty, tx + kTile, ty + kTile, s, e)) pieces[pos].push_back({s, e});
      });
    }
    for (auto& [pos, segs] : pieces) add(pos, segs);
  }

  void addAreas(const Level& l, std::map<int, TileBuild>& tiles) {
    // Land uses first, water over them.
    for (int pass = 0; pass < 2; ++pass)
      for (size_t i = 0; i < c_.areas.size(); ++i) {
        const SynthArea& a = c_.areas[i];
        if ((a.kind == AreaKind::Water) != (pass == 1)) continue;
        Bounds b;
        for (const auto& p : a.outline) b.add({p.x / l.zv, p.y / l.zv});
        Colour col = areaColour(a.kind);
        forTiles(l, b, [&](int pos, double, double) {
          LayerRecord& layer = tiles[pos].areas;
          if (layer.verts.size() + a.outline.size() > kMaxLayerVerts) return;
          uint16_t base = uint16_t(layer.verts.size());
          for (const auto& p : a.outline)
            layer.verts.emplace_back(Vec2{float(p.x / l.zv), float(p.y / l.zv)}, col.r, col.g, col.b, 255);
          for (uint16_t k : areaTriangles_[i]) layer.indices.push_back(uint16_t(base + k));
        });
        if (!a.name.empty() && (a.kind != AreaKind::Square || l.zv <= 1)) areaLabel(l, a, b, tiles);
      }
  }

  void label(const Level& l, std::map<int, TileBuild>& tiles, double x, double y, const std::string& text, int angle) {
    tiles[tileOf(l, x, y)].labels.labels.push_back(
        LabelRecord{.x = float(x), .y = float(y), .text = text, .angle = int16_t(angle)});
  }

  static double textWidth(const std::string& s) {
    size_t letters = 0;
    for (unsigned char ch : s) letters += (ch & 0xC0) != 0x80;
    return double(letters) * kLetterWidth;
  }

  void areaLabel(const Level& l, const SynthArea& a, const Bounds& b, std::map<int, TileBuild>& tiles) {
    double w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (a.kind == AreaKind::Water && w > 3 * h) {
      // A river: its name every so often along it, in the middle of the water.
      double step = std::max(600.0, textWidth(a.name) * 4);
      for (double x = b.x0 + step / 2; x < b.x1; x += step) {
        double top = 1e300, bottom = -1e300;
        for (size_t i = 0; i < a.outline.size(); ++i) {
          const auto& p = a.outline[i];
          const auto& q = a.outline[(i + 1) % a.outline.size()];
          double px = p.x / l.zv, qx = q.x / l.zv;
          if ((px - x) * (qx - x) > 0 || px == qx) continue;
          double y = (p.y + (q.y - p.y) * (x - px) / (qx - px)) / l.zv;
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
        if (bottom > top && bottom - top >= 12) label(l, tiles, x, (top + bottom) / 2, a.name, 0);
      }
      return;
    }
    if (w >= textWidth(a.name) + 8 && h >= 16) label(l, tiles, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, a.name, 0);
  }

  void addRailways(const Level& l, std::map<int, TileBuild>& tiles) {
    for (const SynthRailway& r : c_.railways)
      clipLine(l, r.line, [&](int pos, const auto& segs) {
        if (!addSegments(tiles[pos].rail, segs, {96, 96, 104}, kMaxLayerVerts)) ++skipped_;
      });
  }

  void addRoads(const Level& l, std::map<int, TileBuild>& tiles) {
    for (const SynthRoad& r : c_.roads) {
      const SynthStreet& s = c_.streets[size_t(r.street)];
      if (!l.shows(s.kind)) continue;
      clipLine(l, r.points, [&](int pos, const auto& segs) {
        TileBuild& t = tiles[pos];
        size_t offset = t.roads.indices.size();
        size_t n = addSegments(t.roads, segs, roadColour(s.kind), kMaxRoadIndices);
        if (!n) {
          ++skipped_;
          return;
        }
        RoadRecord rec{.id = int32_t(r.id), .lineOffset = int16_t(offset), .lineCount = int16_t(n)};
        if (r.goid) rec.group = int32_t(r.goid);
        t.roadBlob.roads.push_back(rec);
      });
    }
    // Street names along their straight pieces, not too close to another label of the street: the
    // name as map_street has it where it fits, else its short form.
    for (const SynthStreet& s : c_.streets) {
      if (!l.streetLabel(s.kind)) continue;
      std::vector<SynthPoint> placed;
      double need = textWidth(s.shortName) + 10, full = textWidth(s.name) + 10;
      for (int ri : s.roads) {
        const SynthRoad& r = c_.roads[size_t(ri)];
        // Runs of nearly straight segments (an embankment follows the river in short steps).
        for (size_t i = 0, j; i + 1 < r.points.size(); i = j) {
          j = i + 1;
          auto dir = [&](size_t from, size_t to) {
            return std::atan2(r.points[to].y - r.points[from].y, r.points[to].x - r.points[from].x);
          };
          while (j + 1 < r.points.size() && std::abs(std::remainder(dir(j, j + 1) - dir(i, j), 2 * M_PI)) < 0.15) ++j;
          SynthPoint a{r.points[i].x / l.zv, r.points[i].y / l.zv}, b{r.points[j].x / l.zv, r.points[j].y / l.zv};
          double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
          if (len < need) continue;
          SynthPoint m{(a.x + b.x) / 2, (a.y + b.y) / 2};
          bool near = std::any_of(placed.begin(), placed.end(), [&](const SynthPoint& p) {
            return std::hypot(p.x - m.x, p.y - m.y) < std::max(400.0, need * 3);
          });
          if (near) continue;
          double deg = std::atan2(dy, dx) * 180 / M_PI;
          if (deg > 90) deg -= 180;
          if (deg <= -90) deg += 180;
          label(l, tiles, m.x, m.y, len >= full ? s.name : s.shortName, int(std::lround(deg)));
          placed.push_back(m);
        }
      }
    }
  }

  void addStops(const Level& l, std::map<int, TileBuild>& tiles) {
    for (const SynthStop& s : c_.stops) {
      bool metro = s.type == kStopMetro;
      if (metro ? !l.metro() : !l.stops()) continue;
      uint8_t type = s.type == kStopTram ? 1 : metro ? 3 : 0;
      double x = s.p.x / l.zv, y = s.p.y / l.zv;
      tiles[tileOf(l, x, y)].roadBlob.stops.push_back(
          StopRecord{.type = type, .guid = int32_t(s.markerId), .x = float(x), .y = float(y)});
    }
    // Monuments in the named parks, drawn with their own marker.
    if (!l.stops()) return;
    int n = 0;
    for (const SynthArea& a : c_.areas) {
      if (a.kind != AreaKind::Park || a.name.empty()) continue;
      Bounds b;
      for (const auto& p : a.outline) b.add({p.x / l.zv, p.y / l.zv});
      double x = b.x0 + (b.x1 - b.x0) * 0.3, y = b.y0 + (b.y1 - b.y0) * 0.7;
      tiles[tileOf(l, x, y)].roadBlob.stops.push_back(
          StopRecord{.type = 2, .guid = -1 - n++, .x = float(x), .y = float(y)});
    }
  }

  void addDistrictNames(const Level& l, std::map<int, TileBuild>& tiles) {
    if (l.zv < 4) return;
    for (const SynthDistrict& d : c_.districts) {
      Bounds b;
      for (const auto& p : d.outline) b.add({p.x / l.zv, p.y / l.zv});
      if (b.x1 - b.x0 >= textWidth(d.name) + 10) label(l, tiles, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, d.name, 0);
    }
  }

  void addHouses(const Level& l, std::map<int, TileBuild>& tiles) {
    if (!l.houses()) return;
    for (size_t i = 0; i < c_.houses.size(); ++i) {
      const SynthHouse& h = c_.houses[i];
      double cx = h.center.x / l.zv, cy = h.center.y / l.zv;
      TileHouses& t = tiles[tileOf(l, cx, cy)].houses;
      if (t.verts.size() + h.outline.size() > kMaxLayerVerts || t.houses.size() >= 32767) {
        ++skipped_;
        continue;
      }
      Colour col = houseColour(h.floors);
      HouseRecord rec{.polyOffset = int32_t(t.verts.size()), .polyCount = int32_t(h.outline.size()),
                      .rgb = {col.r, col.g, col.b}, .hasId = true, .id = int32_t(h.id)};
      if (h.goid) rec.group = int32_t(h.goid);
      Bounds b;
      for (const auto& p : h.outline) {
        t.verts.push_back(Vec2{float(p.x / l.zv), float(p.y / l.zv)});
        b.add({p.x / l.zv, p.y / l.zv});
      }
      for (uint16_t k : houseTriangles_[i]) t.indices.push_back(uint16_t(rec.polyOffset + k));
      // The number where it fits inside the house.
      if (l.houseNumbers() && !h.label.empty() && b.x1 - b.x0 >= textWidth(h.label) && b.y1 - b.y0 >= 12) {
        rec.text = h.label;
        rec.cx = float(cx);
        rec.cy = float(cy);
      }
      t.houses.push_back(rec);
    }
  }

  bool writeTiles(const Level& l) {
    std::map<int, TileBuild> tiles;
    addAreas(l, tiles);
    addRailways(l, tiles);
    addRoads(l, tiles);
    addStops(l, tiles);
    addDistrictNames(l, tiles);
    addHouses(l, tiles);
    sqlite3_stmt* st = prepare("INSERT INTO MapTiles (zoom, pos, HouseData, StaticData, RoadData) VALUES (?1, ?2, ?3, ?4, ?5)");
    if (!st) return false;
    bool ok = true;
    for (auto& [pos, t] : tiles) {
      for (LayerRecord* layer : {&t.areas, &t.rail, &t.roads})
        if (!layer->indices.empty()) t.labels.layers.push_back(std::move(*layer));
      auto blobOrNull = [](bool any, Blob b) { return any ? Value(std::move(b)) : Value(); };
      Value house = blobOrNull(!t.houses.houses.empty(), encodeTileHouses(t.houses));
      Value stat = blobOrNull(!t.labels.labels.empty() || !t.labels.layers.empty(), encodeTileStatic(t.labels));
      Value road = blobOrNull(!t.roadBlob.roads.empty() || !t.roadBlob.stops.empty(), encodeTileRoads(t.roadBlob));
      if (house.isNull() && stat.isNull() && road.isNull()) continue;
      ok = exec(st, {l.z, pos, house, stat, road}) && ok;
    }
    sqlite3_finalize(st);
    return ok;
  }

  SQDB& db_;
  const SynthCity& c_;
  std::vector<Level> levels_;
  std::vector<std::vector<uint16_t>> areaTriangles_, houseTriangles_;
  int skipped_ = 0;
};

}  // namespace

void writeSynthMap(SQDB& db, const SynthCity& city) {
  if (!MapWriter(db, city).write()) platform::Log("synthetic map: some map rows were not written");
}

}  // namespace citykit
