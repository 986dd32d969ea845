#pragma once
// A small city drawn in code for the map view tests, and a view that renders it headless.
//
// Levels 3..6 (ZoomValue 4, 2, 1, 0.25; 512, 1024, 2048 and 8192 level units square). Level 5 is
// 4 x 4 tiles; at the view position (0, 0) and scale 1 a screen point is the level point itself:
//
//   tile 0 (x 0..511, y 0..511)
//     park polygon     (10,10)-(90,90)      colour 120,180,100
//     house 101 "12"   (200,20)-(260,80)    colour 200,180,150, label at (230,50)
//     road             y = 150, x 0..320    white core, grey outline
//     railway          x = 300, y 200..400  colour 90,90,90 with white dashes of 5
//     label "Ленина"   centred at (160,250)
//     stops            bus 501 (60,300), tram 502 (120,300), metro 503 (180,300), type 4 504 (240,300)
//   tile 1             no row
//   tile 2             house 202 (group 7) (1100,100)-(1200,200) colour 150,150,200
//   tile 3             house 201 (group 7) (1800,100)-(1900,200) colour 150,150,200
//   tile 4             a row whose blobs are all NULL

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <memory>
#include <string>

#include "GLTestSupport.h"
#include "citykit/CitySchema.h"
#include "citykit/MapBlobEncoder.h"
#include "core/City.h"
#include "application/Globals.h"
#include "core/SQDB.h"
#include "map/EAGLView.h"
#include "platform/base/Files.h"

namespace mapview {

struct Level {
  float x, y, w, h;
  int z;
  float zv;
};

inline void addLevels(SQDB& db, const std::vector<Level>& levels) {
  for (const Level& l : levels)
    db.executeQuery("INSERT INTO MapInfo (x, y, width, height, ZoomNum, ZoomValue) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
                    {double(l.x), double(l.y), double(l.w), double(l.h), l.z, double(l.zv)});
}

inline platform::Value blobValue(const citykit::Blob& b) { return platform::Value(platform::Value::Bytes(b)); }

inline void addTile(SQDB& db, int zoom, int pos, const citykit::Blob& houses, const citykit::Blob& statics,
                    const citykit::Blob& roads) {
  auto orNull = [](const citykit::Blob& b) { return b.empty() ? platform::Value() : blobValue(b); };
  db.executeQuery("INSERT INTO MapTiles (zoom, pos, HouseData, StaticData, RoadData) VALUES (?1, ?2, ?3, ?4, ?5)",
                  {zoom, pos, orNull(houses), orNull(statics), orNull(roads)});
}

inline citykit::TileHouses oneHouse(float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b, int id,
                                    std::optional<int32_t> group, const std::string& text) {
  citykit::TileHouses t;
  t.verts = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  t.indices = {0, 1, 2, 0, 2, 3};
  citykit::HouseRecord h;
  h.polyOffset = 0;
  h.polyCount = 4;
  h.rgb[0] = r, h.rgb[1] = g, h.rgb[2] = b;
  h.hasId = true;
  h.id = id;
  h.group = group;
  h.text = text;
  h.cx = (x0 + x1) / 2;
  h.cy = (y0 + y1) / 2;
  t.houses.push_back(h);
  return t;
}

inline void writeTestCity(const std::string& path) {
  auto db = citykit::createCityDatabase(path);
  ASSERT_TRUE(db);
  addLevels(*db, {{0, 0, 512, 512, 3, 4}, {0, 0, 1024, 1024, 4, 2}, {0, 0, 2048, 2048, 5, 1}, {0, 0, 8192, 8192, 6, 0.25f}});

  citykit::TileStatic st;
  citykit::LayerRecord park;
  park.type = 0;
  for (auto [x, y] : {std::pair{10.f, 10.f}, {90.f, 10.f}, {90.f, 90.f}, {10.f, 90.f}})
    park.verts.push_back(MapVertex(Vec2(x, y), 120, 180, 100, 255));
  park.indices = {0, 1, 2, 0, 2, 3};
  citykit::LayerRecord roads;
  roads.type = 1;
  roads.lineKind = 2;
  roads.verts = {MapVertex(Vec2(0, 150), 255, 255, 255, 255), MapVertex(Vec2(320, 150), 255, 255, 255, 255)};
  roads.indices = {0, 1};
  citykit::LayerRecord rail;
  rail.type = 1;
  rail.lineKind = 1;
  rail.verts = {MapVertex(Vec2(300, 200), 90, 90, 90, 255), MapVertex(Vec2(300, 400), 90, 90, 90, 255)};
  rail.indices = {0, 1};
  st.layers = {park, roads, rail};
  citykit::LabelRecord label;
  label.x = 160;
  label.y = 250;
  label.text = "Ленина";
  st.labels = {label};

  citykit::TileRoads rd;
  rd.roads = {{11, std::nullopt, 0, 1}};
  rd.stops = {{0, 501, 60, 300}, {1, 502, 120, 300}, {3, 503, 180, 300}, {4, 504, 240, 300}};

  addTile(*db, 5, 0, citykit::encodeTileHouses(oneHouse(200, 20, 260, 80, 200, 180, 150, 101, std::nullopt, "12")),
          citykit::encodeTileStatic(st), citykit::encodeTileRoads(rd));
  addTile(*db, 5, 2, citykit::encodeTileHouses(oneHouse(1100, 100, 1200, 200, 150, 150, 200, 202, 7, "5")), {}, {});
  addTile(*db, 5, 3, citykit::encodeTileHouses(oneHouse(1800, 100, 1900, 200, 150, 150, 200, 201, 7, "5")), {}, {});
  addTile(*db, 5, 4, {}, {}, {});
}

// The city database open as the current one, the device type set, and a view rendering into frames.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void TearDown() override {
    view.reset();
    gCityDB = nullptr;
    gDeviceType = kDevicePhone;
  }

  using Writer = void (*)(const std::string& path);
  virtual Writer writer() const { return writeTestCity; }

  // Each city is written once per test program (writing one costs a second of disk syncs); the
  // tests only read it.
  // Memory-backed when the machine has /dev/shm, where those syncs cost nothing.
  struct CityDir {
    std::string path;
    std::unique_ptr<platform::TempDir> fallback;
    CityDir() {
      std::string tmpl = "/dev/shm/velkor-map-XXXXXX";
      if (platform::isDirectory("/dev/shm") && ::mkdtemp(tmpl.data())) {
        path = tmpl;
      } else {
        fallback = std::make_unique<platform::TempDir>();
        path = fallback->path();
      }
    }
    ~CityDir() {
      if (!fallback) platform::removeTree(path);
    }
  };
  static std::string cityFile(Writer w) {
    static std::map<Writer, std::unique_ptr<CityDir>> dirs;
    auto& d = dirs[w];
    if (!d) {
      d = std::make_unique<CityDir>();
      w(platform::joinPath(d->path, "city.db3"));
    }
    return platform::joinPath(d->path, "city.db3");
  }

  void open(int device = kDevicePhone) {
    view.reset();
    gDeviceType = device;
    path = cityFile(writer());
    db = std::make_unique<SQDB>();
    ASSERT_TRUE(db->openPath(path));
    gCityDB = db.get();
    const bool tablet = device == kDeviceTablet;
    view = std::make_unique<EAGLView>(0, 0, tablet ? 1024.f : 320.f, tablet ? 768.f : 480.f);
    auto ctx = platform::gl::HeadlessContext::create();
    ASSERT_TRUE(ctx);
    ctx->setFrameSink([this](platform::Image&& img) {
      frame = std::move(img);
      ++frames;
    });
    view->setContext(std::move(ctx));
    city = std::make_shared<City>();
  }

  // One frame of 1/30 s; the picture lands in `frame`.
  void render(float dt = 1.0f / 30.0f) { view->update(dt); }

  std::string path;
  std::unique_ptr<SQDB> db;
  std::unique_ptr<EAGLView> view;
  CityPtr city;
  platform::Image frame;
  int frames = 0;
};

}  // namespace mapview
