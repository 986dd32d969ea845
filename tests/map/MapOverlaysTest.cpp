// Selections and overlays of the map view: ShowObject's modes, houses and streets, transport routes,
// road paths and itineraries with their markers, level fitting, the flag and the camera icons.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "InteractionFixture.h"
#include "core/SearchItem.h"
#include "platform/base/Log.h"
#include "transport/PathFinding.h"
#include "transport/TransportController.h"

namespace mapview {
namespace {

using testgl::PixelNear;

SearchItemPtr item(const std::string& type, int uuid, int goid = 0, std::string name = {}, float x = 0, float y = 0) {
  auto it = std::make_shared<SearchItem>();
  it->Type = type;
  it->uuid = uuid;
  it->goid = goid;
  it->Name = std::move(name);
  it->x = x;
  it->y = y;
  return it;
}

platform::Point centreOf(const EAGLView& v) {
  return {v.pos.x / v.CurrentZoomValueForLayer + v.frameWidth / 2, v.pos.y / v.CurrentZoomValueForLayer + v.frameHeight / 2};
}

class OverlayTest : public InteractionTest {};

TEST_F(OverlayTest, ShowObjectModes) {
  // Before each row: level 5 centred on (600, 600), street group 77 selected and the flag up.
  // Level 6 (the top, ZoomValue 0.25) is where "level 8" lands in this city. Centres near the top
  // edge are clamped (y 240 at the least); the flag marks the object itself.
  struct Row {
    SearchItemPtr it;
    int mode;
    int zoom;                              // level afterwards
    std::optional<platform::Point> centre;  // none: the view did not move
    bool flag;
    platform::Point flagAt;  // checked for mode 1
    int pendingHouse;
    size_t streetLines;  // 2: the old selection is still there
    int station;
    size_t routeLines;
  };
  const Row rows[] = {
      {item("house", 101), 0, 5, std::nullopt, false, {}, 101, 0, 0, 0},
      {item("house", 101), 1, 6, platform::Point{920, 240}, true, {920, 200}, 101, 0, 0, 0},
      {item("house", 101), 2, 6, platform::Point{920, 240}, true, {}, 0, 2, 0, 0},
      {item("house", 101), 3, 5, std::nullopt, true, {}, 0, 2, 0, 0},
      {item("street", 11), 0, 5, std::nullopt, false, {}, 0, 1, 0, 0},
      {item("street", 11), 1, 6, platform::Point{640, 600}, true, {640, 600}, 0, 1, 0, 0},
      {item("street", 11), 2, 6, platform::Point{640, 600}, true, {}, 0, 2, 0, 0},
      {item("street", 11), 3, 5, std::nullopt, true, {}, 0, 2, 0, 0},
      {item("bus", 601, 0, "Садовая", 70, 250), 0, 5, std::nullopt, false, {}, 0, 0, 601, 0},
      {item("bus", 601, 0, "Садовая", 70, 250), 1, 6, platform::Point{280, 1000}, true, {280, 1000}, 0, 0, 601, 0},
      {item("bus", 601, 0, "Садовая", 70, 250), 2, 6, platform::Point{280, 1000}, true, {}, 0, 2, 601, 0},
      {item("bus", 601, 0, "Садовая", 70, 250), 3, 5, std::nullopt, true, {}, 0, 2, 601, 0},
      {item("route", 0, 0, "5"), 0, 5, std::nullopt, false, {}, 0, 0, 0, 2},
      {item("route", 0, 0, "5"), 1, 5, platform::Point{200, 240}, false, {}, 0, 0, 0, 2},
      {item("route", 0, 0, "5"), 2, 5, platform::Point{200, 240}, true, {}, 0, 2, 0, 2},
      {item("route", 0, 0, "5"), 3, 5, std::nullopt, true, {}, 0, 2, 0, 2},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.it->Type + " mode " + std::to_string(r.mode));
    map->SetCity(city, db.get(), 5, 600, 600);
    map->UnSelectRoute();
    map->SelectStreet(12, 77);
    map->ShowAnimFlag({600, 600});
    const platform::Point before = map->pos;
    map->ShowObject(r.it, r.mode);
    EXPECT_EQ(map->zoom, r.zoom);
    if (r.centre) {
      EXPECT_NEAR(centreOf(*map).x, r.centre->x, 0.01);
      EXPECT_NEAR(centreOf(*map).y, r.centre->y, 0.01);
    } else {
      EXPECT_EQ(map->pos.x, before.x);
      EXPECT_EQ(map->pos.y, before.y);
    }
    EXPECT_EQ(map->DrawAnimFlag, r.flag);
    // Mode 1 drops the flag onto the object (routes get none); modes that keep leave the old one.
    if (r.flag && r.mode == 1) {
      EXPECT_NEAR(map->_flagPoint.x, r.flagAt.x, 0.01);
      EXPECT_NEAR(map->_flagPoint.y, r.flagAt.y, 0.01);
    }
    EXPECT_EQ(map->houseId, r.pendingHouse);
    EXPECT_EQ(map->RoadDataArray.size(), r.streetLines);
    EXPECT_EQ(map->SelectedStation, r.station);
    EXPECT_EQ(map->routes.size(), r.routeLines);
  }
}

TEST_F(OverlayTest, AHouseOfAGroupStandsAtItsOwnPlaceAndFallsBackToTheGroups) {
  // Group ids share the houses' id space: group 11 of house 301 is also the id of the row placing street
  // 11, which comes first by id. House 302 has no place of its own and takes its group 301's.
  struct Row {
    int uuid, goid;
    platform::Point flagAt;  // at the top level, ZoomValue 0.25
  } rows[] = {{301, 11, {7400, 600}}, {302, 301, {7400, 600}}, {101, 11, {920, 200}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.uuid) + " in group " + std::to_string(r.goid));
    map->SetCity(city, db.get(), 5, 600, 600);
    map->ShowObject(item("house", r.uuid, r.goid), 1);
    EXPECT_NEAR(map->_flagPoint.x, r.flagAt.x, 0.01);
    EXPECT_NEAR(map->_flagPoint.y, r.flagAt.y, 0.01);
    // The house itself is selected, at once or when its tile comes in.
    const int selected = map->SelectedHouse ? map->SelectedHouse->houseId : map->houseId;
    EXPECT_EQ(selected, r.uuid);
  }
}

TEST_F(OverlayTest, APendingHouseIsColouredWhenItsTileLoads) {
  map->SetCity(city, db.get(), 5, 1000, 1000);
  map->ShowObject(item("house", 101), 0);
  ASSERT_EQ(map->houseId, 101);
  EXPECT_FALSE(map->SelectedHouse);
  map->SetPosition({160, 240});
  draw();
  ASSERT_TRUE(map->SelectedHouse);
  EXPECT_EQ(map->SelectedHouse->houseId, 101);
  EXPECT_EQ(map->houseId, 0);
  EXPECT_TRUE(PixelNear(frame, 215, 70, 221, 85, 85));
  // The neighbour keeps its own colour.
  EXPECT_TRUE(PixelNear(frame, 315, 70, 200, 180, 150));

  // Once loaded, selecting again colours at once, and unselecting gives the colour back.
  map->UnselectHouse();
  draw();
  EXPECT_TRUE(PixelNear(frame, 215, 70, 200, 180, 150));
  map->SelectHouse(104, 70, 250);
  EXPECT_EQ(map->houseId, 0);
  ASSERT_TRUE(map->SelectedHouse);
  EXPECT_EQ(map->SelectedHouse->houseId, 104);
  draw();
  EXPECT_TRUE(PixelNear(frame, 30, 290, 221, 85, 85));
  // A house the cached tile does not hold changes nothing.
  map->SelectHouse(999, 70, 250);
  EXPECT_EQ(map->SelectedHouse->houseId, 104);
  EXPECT_EQ(map->houseId, 0);
}

TEST_F(OverlayTest, SelectStreetByIdOrByItsGroup) {
  map->SelectStreet(11, 0);
  ASSERT_EQ(map->RoadDataArray.size(), 1u);
  EXPECT_EQ(map->RoadDataArray[0]->SelectedStreetVerts.size(), 2u);
  EXPECT_EQ(map->RoadDataArray[0]->SelectedStreetVerts[1].x, 320);
  // With a group, every row of the group, whatever the id says.
  map->SelectStreet(999, 77);
  EXPECT_EQ(map->RoadDataArray.size(), 2u);
  // A row whose blob is missing gives no line.
  map->SelectStreet(14, 0);
  EXPECT_TRUE(map->RoadDataArray.empty());

  map->SelectStreet(11, 0);
  draw();
  EXPECT_TRUE(PixelNear(frame, 100, 150, 221, 85, 85));
  map->UnSelectStreet();
  draw();
  EXPECT_FALSE(PixelNear(frame, 100, 150, 221, 85, 85));
}

TEST_F(OverlayTest, ShowPathDrawsOneLineWithStartAndEndMarkers) {
  std::vector<Vec2> two = {{100, 100}, {50, -1}};
  map->UnselectPath();
  map->paths.push_back(std::make_shared<RoadData>());
  map->ShowPath(&two);
  EXPECT_TRUE(map->paths.empty());
  EXPECT_TRUE(map->pathsPoints.empty());

  std::vector<Vec2> three = {{60, 120}, {260, 120}, {200, -1}};
  map->ShowPath(&three);
  ASSERT_EQ(map->paths.size(), 1u);
  EXPECT_EQ(map->paths[0]->SelectedStreetVerts.size(), 2u);
  EXPECT_EQ(map->paths[0]->SelectedStreetLineCount, 2);
  ASSERT_EQ(map->pathsPoints.size(), 2u);
  EXPECT_EQ(map->pathsPoints[0].type, 5);
  EXPECT_EQ(map->pathsPoints[0].x, 60);
  EXPECT_EQ(map->pathsPoints[1].type, 5);
  EXPECT_EQ(map->pathsPoints[1].x, 260);
  // 200 x 0 map units fit up to level 5 (level 6 would need 800 points). The box's centre stands in
  // the middle of what the markers' room leaves (16 points left, 26 right): 5 points right of the view's.
  EXPECT_EQ(map->zoom, 5);
  EXPECT_NEAR(centreOf(*map).x, 165, 0.01);
  ASSERT_EQ(map->pos.x, 5);
  ASSERT_EQ(map->pos.y, 0);  // the clamp keeps the view on the level; the probes below rely on it

  draw();
  EXPECT_TRUE(PixelNear(frame, 160 - 5, 120, 12, 80, 234));
  // Markers stand on their point (centre a quarter of the image above it): start green, end red.
  EXPECT_TRUE(PixelNear(frame, 60 - 5 - 7, 120 - 12, 26, 153, 51, 40));
  EXPECT_TRUE(PixelNear(frame, 260 - 5 - 7, 120 - 12, 217, 38, 38, 40));
}

TEST_F(OverlayTest, FittingScansEveryLevelOfACityStartingAboveZero) {
  // The first level is 3. Each box: the finest level where it fits 320 x 480 points less the room of
  // the markers (278 x 448).
  struct Row {
    float w, h;
    int level;
  } rows[] = {{100, 100, 5}, {200, 300, 5}, {500, 100, 4}, {1000, 100, 3}, {5000, 5000, 3}, {0, 0, 6}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.w << " x " << r.h);
    std::vector<Vec2> path = {{10, 10}, {10 + r.w, 10 + r.h}, {1, -1}};
    map->ShowPath(&path);
    EXPECT_EQ(map->zoom, r.level);
  }
}

TEST_F(OverlayTest, RoutesReadTheirPointsTolerantlyAndBindTheirName) {
  map->ShowObject(item("route", 0, 0, "5"), 1);
  ASSERT_EQ(map->routes.size(), 2u);
  // "100 100,300 100, 300 300" and "300 300,100 300,bad, 7": the broken pieces are skipped.
  EXPECT_EQ(map->routes[0]->SelectedStreetVerts.size(), 3u);
  EXPECT_EQ(map->routes[0]->SelectedStreetVerts[2].y, 300);
  EXPECT_EQ(map->routes[1]->SelectedStreetVerts.size(), 2u);
  draw();
  EXPECT_TRUE(PixelNear(frame, 200 - map->pos.x, 100 - map->pos.y, 12, 80, 234));

  // A route with no usable point clears the old one and moves nothing.
  const platform::Point before = map->pos;
  map->ShowObject(item("route", 0, 0, "7"), 1);
  EXPECT_TRUE(map->routes.empty());
  EXPECT_EQ(map->pos.x, before.x);
  EXPECT_EQ(map->pos.y, before.y);

  // A name with a quote is a value, not SQL: nothing found, nothing logged.
  platform::LogCapture log;
  map->ShowObject(item("route", 0, 0, "5' OR '1'='1"), 1);
  map->ShowObject(item("route", 0, 0, "5\""), 1);
  EXPECT_TRUE(map->routes.empty());
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(OverlayTest, LongLinesAreSplitSoThatEveryPointIsDrawn) {
  std::vector<Vec2> path;
  const size_t n = 70000;
  for (size_t i = 0; i < n; ++i) path.push_back({float(i % 1000), float(i / 1000)});
  path.push_back({1, -1});
  map->ShowPath(&path);
  ASSERT_EQ(map->paths.size(), 2u);
  size_t segments = 0;
  for (const auto& rd : map->paths) {
    for (uint16_t i : rd->SelectedStreetIndices) ASSERT_LT(i, rd->SelectedStreetVerts.size());
    segments += rd->SelectedStreetIndices.size() / 2;
  }
  EXPECT_EQ(segments, n - 1);
  // The pieces meet: the second starts where the first ends.
  EXPECT_EQ(map->paths[0]->SelectedStreetVerts.back(), map->paths[1]->SelectedStreetVerts.front());
  EXPECT_EQ(map->pathsPoints.back().x, path[n - 1].x);
}

// Records as the planner makes them: leg number (0 starts an itinerary), from stop, routes, points.
vwf_way_res leg(int no, int from, std::vector<int> routes, std::vector<Vec2> pts) {
  vwf_way_res r;
  r.leg_no = no;
  r.from = from;
  r.routes = std::move(routes);
  r.points = std::move(pts);
  return r;
}

TEST_F(OverlayTest, ItineraryMarkersFollowTheLegsAndTheirStops) {
  PathFinding& pf = *gTransportController->pathFinding;
  // Itinerary 0: one ride from the metro stop (3), not the last record. Itinerary 1: walk, bus ride
  // from stop 1, ride from the type-30 stop 2, walk.
  pf.path = {leg(0, 3, {1}, {{10, 10}, {20, 10}}),
             leg(0, -1, {}, {{100, 100}, {120, 100}}),
             leg(1, 1, {7}, {{120, 100}, {200, 100}}),
             leg(2, 2, {8}, {{200, 100}, {200, 160}}),
             leg(3, 2, {}, {{200, 160}, {220, 180}})};
  pf.path_count = static_cast<int>(pf.path.size());

  struct Row {
    int variant;
    std::vector<std::pair<int, float>> markers;  // type and x
  } rows[] = {
      {0, {{3, 10}}},                                          // its only leg: no end marker
      {1, {{0, 100}, {1, 120}, {2, 200}, {0, 200}, {4, 220}}},  // walk, ride, ride, walk, end
      {5, {{3, 10}}},                                          // beyond the count: the first
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.variant);
    map->ShowPublicRoute(gTransportController->TransitLegs(), r.variant);
    ASSERT_EQ(map->pathsPoints.size(), r.markers.size());
    for (size_t i = 0; i < r.markers.size(); ++i) {
      EXPECT_EQ(map->pathsPoints[i].type, r.markers[i].first) << i;
      EXPECT_EQ(map->pathsPoints[i].x, r.markers[i].second) << i;
    }
  }
  // The whole of itinerary 1 (120 x 80 map units) fits at level 5, centred.
  map->ShowPublicRoute(gTransportController->TransitLegs(), 1);
  EXPECT_EQ(map->paths.size(), 4u);
  EXPECT_EQ(map->zoom, 5);

  // No records: the overlay empties and nothing else happens.
  pf.path.clear();
  pf.path_count = 0;
  map->ShowPublicRoute(gTransportController->TransitLegs(), 0);
  EXPECT_TRUE(map->paths.empty());
  EXPECT_TRUE(map->pathsPoints.empty());
}

TEST_F(OverlayTest, APlannedPathsMarkersStandWholeInsideTheView) {
  // Boxes that fill the view to a few points at the finest level where they fit without room, away
  // from the level's edges (so that the view is free to centre them). Every marker's picture (24 x 24
  // points standing on its point, a leg's first one 10 points to the right) lies inside the view.
  const auto inside = [&](const char* what) {
    SCOPED_TRACE(what);
    const float v = map->CurrentZoomValueForLayer, zv = map->CurrentZoomRect->ZoomValue;
    ASSERT_FALSE(map->pathsPoints.empty());
    for (size_t i = 0; i < map->pathsPoints.size(); ++i) {
      const station& m = map->pathsPoints[i];
      const float dx = i == 0 && m.type != 5 ? 10 : 0;
      const float x = m.x / zv * v - map->pos.x + dx, y = m.y / zv * v - map->pos.y;
      EXPECT_GE(x - 12, 0) << i;
      EXPECT_LE(x + 12, map->frameWidth) << i;
      EXPECT_GE(y - 24, 0) << i;
      EXPECT_LE(y, map->frameHeight) << i;
    }
  };
  struct Row {
    const char* what;
    Vec2 from, to;
  } rows[] = {
      {"down the view", {1000, 800}, {1000, 1275}},
      {"up the view", {1000, 1275}, {1000, 800}},
      {"across the view", {800, 1000}, {1115, 1000}},
      {"back across", {1115, 1000}, {800, 1000}},
      {"corner to corner", {800, 800}, {1115, 1275}},
  };
  for (const Row& r : rows) {
    std::vector<Vec2> path = {r.from, r.to, {1, -1}};
    map->ShowPath(&path);
    inside(r.what);
  }
  // An itinerary: a walk to the stop and a ride from it, as tall as the view.
  PathFinding& pf = *gTransportController->pathFinding;
  pf.path = {leg(0, -1, {}, {{1000, 800}, {1000, 810}}), leg(1, 1, {7}, {{1000, 810}, {1000, 1275}})};
  pf.path_count = static_cast<int>(pf.path.size());
  map->ShowPublicRoute(gTransportController->TransitLegs(), 0);
  inside("an itinerary");
}

TEST_F(OverlayTest, TheFlagDropsOntoItsPointInAThirdOfASecond) {
  map->ShowAnimFlag({150, 300});
  EXPECT_EQ(map->_flagOffsetY, 200);
  draw(0.1f);  // a step is at most 1/30 s
  EXPECT_NEAR(map->_flagOffsetY, 200 - 200 * (1.0f / 30) / 0.3f, 0.01);
  EXPECT_FALSE(map->ViewDrawn()) << "a script's idle waits for the flag to land";
  for (int i = 0; i < 10; ++i) draw();
  EXPECT_EQ(map->_flagOffsetY, 0);
  EXPECT_TRUE(map->ViewDrawn());
  // Flag cloth to the right of the pole, about 32 points above the foot.
  EXPECT_TRUE(PixelNear(frame, 150 + 10, 300 - 32, 222, 51, 51, 40));
  map->HideAnimFlag();
  draw();
  EXPECT_FALSE(PixelNear(frame, 150 + 10, 300 - 32, 222, 51, 51, 40));
}

TEST_F(OverlayTest, CameraIconsStandAtTheirRectanglesAndFollowTheList) {
  gCameraController->SetDrawCameras(true);
  EXPECT_TRUE(map->RecreateCameraBuffers);
  draw();
  ASSERT_EQ(map->_camVerts.size(), 3u * 12);
  const auto& cams = *gCameraController->CameraArray;
  // Level 5: a map unit is a point; the icon's corner is 14.75 left of and 23.5 above the camera.
  EXPECT_FLOAT_EQ(cams[2]->rectX, 600 - 14.75f);
  EXPECT_FLOAT_EQ(cams[2]->rectY, 300 - 23.5f);
  EXPECT_TRUE(PixelNear(frame, 230 - 14.75f + 3, 60 - 23.5f + 20, 38, 38, 46, 25));

  // Switching on again refreshes instead of reloading.
  gCameraController->SetDrawCameras(false);
  gCameraController->SetDrawCameras(true);
  EXPECT_TRUE(map->UpdateCameraBuffers);
  EXPECT_FALSE(map->RecreateCameraBuffers);

  // Another city's list with one camera: the next frame follows it and never reads past it.
  gCameraController->CameraArray = std::vector<CameraItemPtr>{cams[2]};
  map->SetCameras(*gCameraController->CameraArray);
  map->UpdateCameraBuffers = true;
  draw();
  EXPECT_EQ(map->_camVerts.size(), 12u);
  EXPECT_EQ(map->_camTextureCoords.size(), 12u);
  map->SetPosition({500, 400});
  map->updateCameraBuffers();
  draw();
  const CameraItem& c = *(*gCameraController->CameraArray)[0];
  EXPECT_TRUE(PixelNear(frame, c.rectX - map->pos.x + 3, c.rectY - map->pos.y + 20, 38, 38, 46, 25));
}

}  // namespace
}  // namespace mapview
