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
#include <tuple>
#include <vector>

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

// Several houses in one HouseData blob: each a rectangle (x0, y0)-(x1, y1).
struct HouseSpec {
  float x0, y0, x1, y1;
  int id;
  std::optional<int32_t> group;
  std::string text;  // empty: no label, and so no label centre
};

inline citykit::TileHouses someHouses(const std::vector<HouseSpec>& specs) {
  citykit::TileHouses t;
  for (const HouseSpec& s : specs) {
    const auto first = static_cast<uint16_t>(t.verts.size());
    t.verts.insert(t.verts.end(), {{s.x0, s.y0}, {s.x1, s.y0}, {s.x1, s.y1}, {s.x0, s.y1}});
    for (uint16_t i : {0, 1, 2, 0, 2, 3}) t.indices.push_back(static_cast<uint16_t>(first + i));
    citykit::HouseRecord h;
    h.polyOffset = first;
    h.polyCount = 4;
    h.rgb[0] = 200, h.rgb[1] = 180, h.rgb[2] = 150;
    h.hasId = true;
    h.id = s.id;
    h.group = s.group;
    h.text = s.text;
    h.cx = (s.x0 + s.x1) / 2;
    h.cy = (s.y0 + s.y1) / 2;
    t.houses.push_back(h);
  }
  return t;
}

// The city the tap, selection and overlay tests share. Levels as in the test city (the first is 3);
// at level 5 a level unit is a map unit, so HouseInfo, RoadInfo, stops, routes and cameras below are
// at the same places as the tile's drawing:
//
//   tile 0 (x 0..511, y 0..511)
//     house 101 "12"  (200,20)-(260,80)   address 1 "Ленина" д. 12; cameras 1 and 2 over it at (230,60)
//     house 102       (300,20)-(360,80)   no label; address 2 "Мира"
//     house 103 "9"   (400,20)-(460,80)   no address
//     house 104 "7"   (20,200)-(120,300)  address 3 "Садовая"; bus stop 601 inside at (70,250)
//     road 11         y = 150, x 0..320   address 4 "Ленина"
//     road 0          y = 400, x 0..500   (no id)
//     road 12 (g 77)  x = 480, y 100..500 address 5 "Мира"
//     stops           601 bus (70,250) "Садовая", 602 pam (160,160) beside road 11,
//                     603 metro (300,250) "Рынок", 605 bus (300,330) without a dv_stops row
//   tile 3 (x 1536..2047, y 0..511)
//     house 301 (g 9) (1800,100)-(1900,200) address 6; also house 302 of group 9 in tile 2
//   camera 3 at (600, 300)
//   routes "5" (two directions, blue lines over tile 0) and "7" (no usable point)
//   RoadInfo: 11 alone; 12 and 13 in group 77; HouseInfo places the houses and streets 11 and 12
//   address words: "Ленина 12" (address 1), "улица Ленина" (street 1), "улица Мира" (street 2)
inline void writeInteractionCity(const std::string& path) {
  auto db = citykit::createCityDatabase(path);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->executeSimpleQuery("BEGIN"));
  addLevels(*db, {{0, 0, 512, 512, 3, 4}, {0, 0, 1024, 1024, 4, 2}, {0, 0, 2048, 2048, 5, 1}, {0, 0, 8192, 8192, 6, 0.25f}});

  citykit::TileStatic st;
  citykit::LayerRecord roads;
  roads.type = 1;
  roads.lineKind = 2;
  for (auto [x, y] : {std::pair{0.f, 150.f}, {320.f, 150.f}, {0.f, 400.f}, {500.f, 400.f}, {480.f, 100.f}, {480.f, 500.f}})
    roads.verts.push_back(MapVertex(Vec2(x, y), 255, 255, 255, 255));
  roads.indices = {0, 1, 2, 3, 4, 5};
  st.layers = {roads};
  citykit::TileRoads rd;
  rd.roads = {{11, std::nullopt, 0, 1}, {0, std::nullopt, 2, 1}, {12, 77, 4, 1}};
  rd.stops = {{0, 601, 70, 250}, {2, 602, 160, 160}, {3, 603, 300, 250}, {0, 605, 300, 330}};
  addTile(*db, 5, 0,
          citykit::encodeTileHouses(someHouses({{200, 20, 260, 80, 101, std::nullopt, "12"},
                                                {300, 20, 360, 80, 102, std::nullopt, ""},
                                                {400, 20, 460, 80, 103, std::nullopt, "9"},
                                                {20, 200, 120, 300, 104, std::nullopt, "7"}})),
          citykit::encodeTileStatic(st), citykit::encodeTileRoads(rd));
  addTile(*db, 5, 2, citykit::encodeTileHouses(someHouses({{1100, 100, 1200, 200, 302, 9, "3"}})), {}, {});
  addTile(*db, 5, 3, citykit::encodeTileHouses(someHouses({{1800, 100, 1900, 200, 301, 9, "3"}})), {}, {});

  auto exec = [&](const std::string& sql, const SQParams& params) { ASSERT_TRUE(db->executeQuery(sql, params)); };
  for (auto [id, x, y] : {std::tuple{101, 230.f, 50.f}, {102, 330.f, 50.f}, {104, 70.f, 250.f}, {301, 1850.f, 150.f},
                          {11, 160.f, 150.f}, {12, 480.f, 300.f}})
    exec("INSERT INTO HouseInfo (id, x, y) VALUES (?1, ?2, ?3)", {id, double(x), double(y)});
  auto street = [](std::vector<Vec2> pts) {
    citykit::StreetLines s;
    s.verts = pts;
    for (size_t i = 0; i + 1 < pts.size(); ++i) s.indices.insert(s.indices.end(), {uint16_t(i), uint16_t(i + 1)});
    return blobValue(citykit::encodeStreetLines(s));
  };
  exec("INSERT INTO RoadInfo (id, goid, RoadData) VALUES (?1, ?2, ?3)", {11, 0, street({{0, 150}, {320, 150}})});
  exec("INSERT INTO RoadInfo (id, goid, RoadData) VALUES (?1, ?2, ?3)", {12, 77, street({{480, 100}, {480, 500}})});
  exec("INSERT INTO RoadInfo (id, goid, RoadData) VALUES (?1, ?2, ?3)", {13, 77, street({{480, 500}, {480, 900}})});
  exec("INSERT INTO RoadInfo (id, goid, RoadData) VALUES (?1, ?2, ?3)", {14, 0, platform::Value()});

  // Addresses: (id_adress, street id, street name, map object, group, house number or none).
  struct Addr {
    int adress, street;
    const char* name;
    int uuid, goid;
    const char* number;
  };
  for (const Addr& a : {Addr{1, 1, "Ленина", 101, 0, "12"}, Addr{2, 2, "Мира", 102, 0, nullptr},
                        Addr{3, 3, "Садовая", 104, 0, nullptr}, Addr{4, 1, "Ленина", 11, 0, nullptr},
                        Addr{5, 2, "Мира", 12, 77, nullptr}, Addr{6, 3, "Садовая", 301, 9, "3"}}) {
    exec("INSERT INTO map_adress (id_adress, id_street, id_city) VALUES (?1, ?2, 1)", {a.adress, a.street});
    exec("INSERT INTO map_street (id_street, name) VALUES (?1, ?2)", {a.street, a.name});
    exec("INSERT INTO map_guids (id_adress, uuid, goid) VALUES (?1, ?2, ?3)", {a.adress, a.uuid, a.goid});
    if (a.number) {
      exec("INSERT INTO map_building (id_adress, id_house, id_house_type) VALUES (?1, ?1, 1)", {a.adress});
      exec("INSERT INTO map_house (id_house, name) VALUES (?1, ?2)", {a.adress, a.number});
    }
  }
  exec("INSERT INTO map_house_type (id_house_type, shortname) VALUES (1, ?1)", {"д."});
  // The address search's words: a house address and two streets.
  for (auto [id, text, type, obj] : {std::tuple{1, "Ленина 12", "adress", 1}, {2, "улица Ленина", "street", 1},
                                     {3, "улица Мира", "street", 2}})
    exec("INSERT INTO db_vchars_adr (id_vchar, vchar, obj_type, id_obj, id_city) VALUES (?1, ?2, ?3, ?4, 1)",
         {id, text, type, obj});

  for (auto [id, name, x, y, type, guid] :
       {std::tuple{1, "Садовая", 70, 250, 29, 601}, {2, "Сквер", 160, 160, 30, 602}, {3, "Рынок", 300, 250, 31, 603}})
    exec("INSERT INTO dv_stops (id, name, x, y, type, uuoid) VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
         {id, name, x, y, type, std::to_string(guid)});
  exec("INSERT INTO dv_routes (id, name, stops, direction, str_the_geom) VALUES (1, '5', '', 0, ?1)",
       {"100 100,300 100, 300 300"});
  exec("INSERT INTO dv_routes (id, name, stops, direction, str_the_geom) VALUES (2, '5', '', 1, ?1)",
       {"300 300,100 300,bad, 7"});
  exec("INSERT INTO dv_routes (id, name, stops, direction, str_the_geom) VALUES (3, '7', '', 0, ?1)",
       {"abc, 1,nan nan,"});
  for (auto [id, name, x, y] : {std::tuple{1, "Первая", 230, 60}, {2, "Вторая", 230, 60}, {3, "Третья", 600, 300}})
    exec("INSERT INTO Cameras (id, name, x, y) VALUES (?1, ?2, ?3, ?4)", {id, name, x, y});
  ASSERT_TRUE(db->executeSimpleQuery("COMMIT"));
}

// The city database open and a view over it, built for the device, rendering into frames.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { open(); }
  void TearDown() override { view.reset(); }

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
    path = cityFile(writer());
    db = std::make_unique<SQDB>();
    ASSERT_TRUE(db->openPath(path));
    const bool tablet = device == kDeviceTablet;
    view = std::make_unique<EAGLView>(0, 0, tablet ? 1024.f : 320.f, tablet ? 768.f : 480.f,
                                      tablet ? EAGLView::Device::Tablet : EAGLView::Device::Phone);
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
