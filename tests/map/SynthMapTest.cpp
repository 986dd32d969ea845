// The synthetic city's map: its tiles decode with nothing dropped and show the model's houses,
// numbers, streets and stops where the directory and transport tables put them.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <set>

#include "citykit/CitySchema.h"
#include "citykit/MapBlobEncoder.h"
#include "citykit/MapTileScan.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "map/ByteReader.h"
#include "map/MapTestSupport.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

using namespace citykit;

namespace {

// One synthetic city database is built per suite and shared by its tests; each test opens its own
// connection to the file.
class SynthMap : public ::testing::Test {
 protected:
  // The database is written once, before the first test; a failed ASSERT here only leaves this
  // function, and the tests that follow then fail on their own checks.
  static void SetUpTestSuite() {
    dir_ = new platform::TempDir;
    city_ = new SynthCity(makeSynthCity(1, 1));
    auto db = createCityDatabase(dir_->file("synth.db3"));
    ASSERT_TRUE(db);
    ASSERT_TRUE(writeSynthCity(*db, *city_));
  }
  static void TearDownTestSuite() {
    delete city_;
    delete dir_;
  }
  // A failed open is reported through EXPECT, but the handle is returned anyway.
  static std::unique_ptr<SQDB> open() {
    auto db = std::make_unique<SQDB>();
    EXPECT_TRUE(db->openPath(dir_->file("synth.db3")));
    return db;
  }
  static platform::TempDir* dir_;
  static SynthCity* city_;
};
platform::TempDir* SynthMap::dir_ = nullptr;
SynthCity* SynthMap::city_ = nullptr;

}  // namespace

TEST_F(SynthMap, LevelsAreConsecutiveAndHalveTheScale) {
  auto db = open();
  auto rows = db->resultsOfQuery("SELECT * FROM MapInfo ORDER BY ZoomNum");
  ASSERT_GE(rows.size(), 3u);
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    EXPECT_EQ(platform::lookup(r, "ZoomNum").asInt(), platform::lookup(rows[0], "ZoomNum").asInt() + int(i));
    double zv = platform::lookup(r, "ZoomValue").asDouble();
    EXPECT_NEAR(platform::lookup(r, "width").asDouble() * zv, city_->width, 1e-6);
    EXPECT_NEAR(platform::lookup(r, "height").asDouble() * zv, city_->height, 1e-6);
    if (i) {
      // Each level halves the scale of the one before: if level 8 has ZoomValue 1.0, level 9 has
      // 0.5 and is twice the city's width in map units.
      EXPECT_DOUBLE_EQ(zv * 2, platform::lookup(rows[i - 1], "ZoomValue").asDouble());
    }
  }
  // The finest level must be 9, which the other tests take as the level to inspect.
  EXPECT_EQ(platform::lookup(rows.back(), "ZoomNum").asInt(), 9);
}

TEST_F(SynthMap, EveryTileDecodesWithNothingDroppedAndShowsTheModel) {
  auto db = open();
  FontGlyphs glyphs = maptest::gridGlyphs();
  TileScan scan;
  std::map<int, std::string> houseLabels;  // finest level: house id -> label
  std::set<int> roadIds, houseIds;
  std::map<int, Vec2> stops;
  std::set<std::string> freeLabels;
  platform::LogCapture log;
  ASSERT_TRUE(scanTiles(*db, glyphs, scan, [&](int zoom, const MapSegmentGL& t) {
    maptest::expectSound(t);
    // Every tile on every level must be sound, but houses, roads and stops are only collected from
    // the finest level.
    if (zoom != 9) return;
    for (const auto& [id, h] : t.houses) {
      // insert() returns false for an id seen before, which catches a house drawn in two tiles.
      EXPECT_TRUE(houseIds.insert(id).second) << "house " << id << " in two tiles";
      if (!h->Text.empty()) houseLabels[id] = h->Text;
    }
    for (const road& r : t.roads) roadIds.insert(r.RoadId);
    for (const station& s : t.stations) stops[s.guid] = Vec2{s.x, s.y};
    // A tile with roads must also have the layer that draws them.
    EXPECT_TRUE(t.RoadLayer != nullptr || t.roads.empty());
  }));
  EXPECT_EQ(scan.all.dropped, 0) << scan.all.firstProblem;
  EXPECT_EQ(scan.streetsDropped, 0);
  EXPECT_EQ(scan.streets, int(city_->roads.size()));
  // Any line logged while the tiles were scanned fails the test.
  EXPECT_TRUE(log.lines().empty());

  // Every house is on the finest level, once, and its number is the one its address gives it.
  EXPECT_EQ(houseIds.size(), city_->houses.size());
  // Not every house has a number, so only the labelled ones are compared with their addresses.
  EXPECT_GT(houseLabels.size(), city_->houses.size() / 2);
  for (const SynthHouse& h : city_->houses)
    if (houseLabels.count(int(h.id))) {
      EXPECT_EQ(houseLabels[int(h.id)], h.label);
    }
  for (const SynthRoad& r : city_->roads) EXPECT_TRUE(roadIds.count(int(r.id))) << "road " << r.id;
  // Stops stand where dv_stops has them, in level units (ZoomValue 0.5 on level 9).
  for (const SynthStop& s : city_->stops) {
    ASSERT_TRUE(stops.count(int(s.markerId))) << s.name;
    // Dividing by ZoomValue 0.5 doubles the value, so a stop at model x 100 must stand at 200 on
    // level 9.
    EXPECT_NEAR(stops[int(s.markerId)].x, s.p.x / 0.5, 0.01);
    EXPECT_NEAR(stops[int(s.markerId)].y, s.p.y / 0.5, 0.01);
  }
  // The houses, roads and stops the map shows agree with the directory's tables.
  // HouseInfo places every house and every road (a shown street is centred on its row).
  auto guids = db->resultsOfQuery("SELECT count(*) AS n FROM HouseInfo");
  // HouseInfo holds one row for each house and one for each road.
  EXPECT_EQ(size_t(platform::lookup(guids[0], "n").asInt()), city_->houses.size() + city_->roads.size());
  for (const SynthRoad& r : city_->roads) {
    auto at = db->resultsOfQuery("SELECT x, y FROM HouseInfo WHERE id = ?1", {Value(r.id)});
    ASSERT_EQ(at.size(), 1u) << "road " << r.id;
    // The bounds start inverted, so the first point sets them; the road's HouseInfo point must
    // then lie inside its bounding box, within 0.01.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& p : r.points) x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    const double x = platform::lookup(at[0], "x").asDouble(), y = platform::lookup(at[0], "y").asDouble();
    EXPECT_TRUE(x >= x0 - 0.01 && x <= x1 + 0.01 && y >= y0 - 0.01 && y <= y1 + 0.01) << "road " << r.id;
  }
  auto uuoid = db->resultsOfQuery("SELECT uuoid FROM dv_stops");
  // Every stop in dv_stops must turn up as a station on level 9, matched by uuoid against the
  // station's guid.
  for (const auto& r : uuoid) EXPECT_TRUE(stops.count(platform::lookup(r, "uuoid").asInt()));
}

TEST_F(SynthMap, StreetsOfRoadInfoAreTheModelsRoadsInMapUnits) {
  auto db = open();
  for (const SynthRoad& r : city_->roads) {
    auto rows = db->resultsOfQuery("SELECT goid, RoadData FROM RoadInfo WHERE id = ?1", {Value(r.id)});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(platform::lookup(rows[0], "goid").asInt64(), r.goid);
    auto rd = DecodeRoadInfo(platform::lookup(rows[0], "RoadData").bytes());
    ASSERT_TRUE(rd);
    ASSERT_EQ(rd->SelectedStreetVerts.size(), r.points.size());
    EXPECT_NEAR(rd->SelectedStreetVerts.back().x, r.points.back().x, 0.01);
    // Each segment takes two indices, so 4 points make 3 segments and 6 indices.
    EXPECT_EQ(rd->SelectedStreetLineCount, int(2 * (r.points.size() - 1)));
  }
}

// Every street is named on the finest level with its map_street name (or, where that does not fit,
// its short form), and every free label names something of the city.
TEST_F(SynthMap, StreetsAreNamedAsTheDirectoryNamesThem) {
  auto db = open();
  std::map<std::string, int> labels;
  for (const auto& row : db->resultsOfQuery("SELECT StaticData FROM MapTiles WHERE zoom = 9 AND StaticData IS NOT NULL")) {
    // A StaticData blob holds an int32 count of labels, then for each label: x and y floats, an
    // int16 byte length, the text bytes and an int16 angle.
    ByteReader r(platform::lookup(row, "StaticData").bytes());
    int32_t n = 0;
    ASSERT_TRUE(r.read(n));
    for (int32_t i = 0; i < n; ++i) {
      float x, y;
      int16_t bytes = 0, angle = 0;
      const uint8_t* text = nullptr;
      // Zero-length text is rejected, so every label must have at least one byte.
      ASSERT_TRUE(r.read(x) && r.read(y) && r.read(bytes) && bytes > 0 && r.view(size_t(bytes), text) && r.read(angle));
      EXPECT_GE(angle, -90);
      EXPECT_LE(angle, 90);  // never upside down
      ++labels[std::string(reinterpret_cast<const char*>(text), size_t(bytes))];
    }
  }
  std::set<std::string> names;
  for (const auto& row : db->resultsOfQuery("SELECT name FROM map_street")) {
    std::string name = platform::lookup(row, "name").text();
    names.insert(name);
    const SynthStreet* s = nullptr;
    for (const SynthStreet& st : city_->streets)
      if (st.name == name) s = &st;
    ASSERT_TRUE(s) << name;
    // A street passes if its full name or its short form is shown, since the short form is used
    // where the full name does not fit.
    EXPECT_TRUE(labels.count(name) || labels.count(s->shortName)) << name;
  }
  for (const SynthStreet& s : city_->streets) names.insert(s.shortName);
  for (const SynthArea& a : city_->areas) names.insert(a.name);
  for (const SynthDistrict& d : city_->districts) names.insert(d.name);
  // Every label must match a street's full or short name, an area or a district.
  for (const auto& [text, count] : labels) EXPECT_TRUE(names.count(text)) << text;
}

// The tiles are built by hand so that each count is known: one bad house on each level and one
// street blob that cannot be decoded.
TEST(TileScan, CountsPerLevelAndDroppedRecords) {
  platform::TempDir dir;
  auto db = createCityDatabase(dir.file("t.db3"));
  ASSERT_TRUE(db);
  // The same roads blob goes into both tiles of level 3, so its two stops count four times there.
  TileRoads roads{.stops = {{.type = 0, .guid = 1, .x = 5, .y = 5}, {.type = 1, .guid = 2, .x = 6, .y = 6}}};
  TileHouses houses{.verts = {Vec2{0, 0}, Vec2{1, 0}, Vec2{0, 1}}, .indices = {0, 1, 2},
                    .houses = {{.polyOffset = 0, .polyCount = 3, .hasId = true, .id = 4},
                               {.polyOffset = 2, .polyCount = 9, .hasId = true, .id = 5}}};
  auto put = [&](int zoom, int pos, const Blob& h, const Blob& r) {
    ASSERT_TRUE(db->executeQuery("INSERT INTO MapTiles (zoom, pos, HouseData, StaticData, RoadData) VALUES (?1, ?2, ?3, NULL, ?4)",
                                 {zoom, pos, Value(h), Value(r)}));
  };
  put(3, 0, encodeTileHouses(houses), encodeTileRoads(roads));
  // A tile with an empty house blob still counts as a tile but adds no houses.
  put(3, 1, {}, encodeTileRoads(roads));
  // This level 4 tile carries the same bad house, which makes the second drop in
  // `scan.all.dropped`.
  put(4, 0, encodeTileHouses(houses), {});
  ASSERT_TRUE(db->executeQuery("INSERT INTO RoadInfo (id, goid, RoadData) VALUES (1, 0, ?1), (2, 0, ?2)",
                               {Value(encodeStreetLines({.verts = {Vec2{0, 0}, Vec2{1, 1}}, .indices = {0, 1}})),
                                Value(Blob{1, 2, 3})}));
  platform::LogCapture log;
  TileScan scan;
  ASSERT_TRUE(scanTiles(*db, maptest::gridGlyphs(), scan));
  ASSERT_EQ(scan.levels.size(), 2u);
  EXPECT_EQ(scan.levels[3].tiles, 2);
  EXPECT_EQ(scan.levels[3].stops, 4);
  // Only tile 0 of level 3 has houses, and only house 4 of its two survives.
  EXPECT_EQ(scan.levels[3].houses, 1);
  EXPECT_EQ(scan.levels[3].dropped, 1);  // the house whose ring runs past the vertices
  EXPECT_EQ(scan.levels[4].tiles, 1);
  EXPECT_EQ(scan.all.dropped, 2);
  EXPECT_EQ(scan.streets, 2);
  EXPECT_EQ(scan.streetsDropped, 1);
}
