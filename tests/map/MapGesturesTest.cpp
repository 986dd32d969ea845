// Touches on the map view, played on the run loop's virtual clock with a frame every 0.01 s: pan,
// fling, pinch across levels, double tap, and the single tap's hit test.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "InteractionFixture.h"
#include "RecordingScreens.h"
#include "platform/ui/Alert.h"
#include "platform/window/MouseTouches.h"
#include "support/CityWriter.h"
#include "transport/TransportController.h"
#include "ui_phone/TransportViewController.h"

namespace mapview {
namespace {

using platform::Point;
using testgl::PixelNear;

enum class Phase { Begin, Move, End };

// One event of a touch script: when it happens, its fingers (and where they were before).
struct Step {
  double at;
  Phase phase;
  std::vector<Point> fingers;
  std::vector<Point> from = {};
  int taps = 1;
};

class GestureTest : public InteractionTest {
 protected:
  // Plays the script from the clock's present, a frame every 0.01 s, and goes on `after` seconds
  // past the last event.
  void play(const std::vector<Step>& script, double after = 0) {
    auto& loop = platform::RunLoop::main();
    const double t0 = loop.now();
    size_t next = 0;
    const double end = (script.empty() ? 0 : script.back().at) + after;
    for (int tick = 0;; ++tick) {
      const double now = tick * 0.01;
      while (next < script.size() && script[next].at <= now + 1e-9) {
        const Step& s = script[next++];
        auto e = event(s.fingers, s.from, s.taps);
        switch (s.phase) {
          case Phase::Begin: map->touchesBegan(e.allTouches, e); break;
          case Phase::Move: map->touchesMoved(e.allTouches, e); break;
          case Phase::End: map->touchesEnded(e.allTouches, e); break;
        }
      }
      if (now >= end - 1e-9) break;
      loop.advance(t0 + now + 0.01 - loop.now());
      draw(0.01f);
    }
  }

  // The map point under a view point.
  Point mapPoint(Point p) const {
    const float k = map->CurrentZoomRect->ZoomValue / map->CurrentZoomValueForLayer;
    return {(map->pos.x + p.x) * k, (map->pos.y + p.y) * k};
  }
};

TEST_F(GestureTest, APanMovesTheMapAndStopsAtTheEdges) {
  RecordingScreens screens;
  map->SetCity(city, db.get(), 5, 400, 400);
  gMapController->GpsState = 1;  // following, without asking for fixes
  const Point start = map->pos;
  play({{0, Phase::Begin, {{100, 100}}},
        {0.05, Phase::Move, {{60, 80}}, {{100, 100}}},
        {0.5, Phase::End, {{60, 80}}}});
  EXPECT_FLOAT_EQ(map->pos.x, start.x + 40);
  EXPECT_FLOAT_EQ(map->pos.y, start.y + 20);
  EXPECT_EQ(gMapController->GpsState, 0);  // panning stops following the position
  EXPECT_FALSE(map->IsMoving);
  // Frames drawn while the map moves put the address field's keyboard away.
  EXPECT_FALSE(screens.with("ResignAddressSearch").empty());

  play({{0, Phase::Begin, {{60, 80}}},
        {0.05, Phase::Move, {{600, 700}}, {{60, 80}}},
        {0.5, Phase::End, {{600, 700}}}});
  EXPECT_EQ(map->pos.x, 0);
  EXPECT_EQ(map->pos.y, 0);
}

TEST_F(GestureTest, AQuickReleaseAfterAFirmMoveFlings) {
  struct Row {
    Point lastMove;
    double releaseAfter;
    bool flings;
  } rows[] = {
      {{-10, 0}, 0.05, true},
      {{0, -0.6f}, 0.01, true},
      {{-10, 0}, 0.15, false},    // released too late
      {{0.4f, 0.4f}, 0.0, false},  // too small a move
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.lastMove.x << "," << r.lastMove.y << " after " << r.releaseAfter);
    map->SetCity(city, db.get(), 5, 800, 800);
    map->NeedDecelerate = false;
    const Point a = {160, 240}, b = {160 + r.lastMove.x, 240 + r.lastMove.y};
    play({{0, Phase::Begin, {a}}, {0.02, Phase::Move, {b}, {a}}, {0.02 + r.releaseAfter, Phase::End, {b}}});
    EXPECT_EQ(map->NeedDecelerate, r.flings);
    const Point released = map->pos;
    play({}, 0.2);
    if (r.flings) {
      EXPECT_NEAR(map->LastMoveTime, r.releaseAfter, 0.011);
      // The map goes on in the direction the finger went (the view moves the other way).
      EXPECT_GT(std::fabs(map->pos.x - released.x) + std::fabs(map->pos.y - released.y), 1.0f);
      EXPECT_GE((map->pos.x - released.x) * -r.lastMove.x, 0);
      EXPECT_GE((map->pos.y - released.y) * -r.lastMove.y, 0);
    } else {
      EXPECT_EQ(map->pos.x, released.x);
      EXPECT_EQ(map->pos.y, released.y);
    }
  }
}

TEST_F(GestureTest, APinchCrossesLevelsKeepingTheCentrePoint) {
  map->SetCity(city, db.get(), 4, 512, 512);
  const Point centre = {160, 240};
  const Point before = mapPoint(centre);
  // Widened by 100 points: twice the scale, still level 4.
  play({{0, Phase::Begin, {{110, 240}, {210, 240}}},
        {0.05, Phase::Move, {{60, 240}, {260, 240}}, {{110, 240}, {210, 240}}}});
  EXPECT_EQ(map->zoom, 4);
  EXPECT_FLOAT_EQ(map->CurrentZoomValueForLayer, 2.0f);
  EXPECT_NEAR(mapPoint(centre).x, before.x, 0.01);
  EXPECT_NEAR(mapPoint(centre).y, before.y, 0.01);
  EXPECT_TRUE(map->IsZooming);
  // One point more and the next level takes over at scale 1, the same map point at the centre.
  play({{0, Phase::Move, {{60, 240}, {261, 240}}, {{60, 240}, {260, 240}}},
        {0.05, Phase::End, {{60, 240}, {261, 240}}}});
  EXPECT_EQ(map->zoom, 5);
  EXPECT_FLOAT_EQ(map->CurrentZoomValueForLayer, 1.0f);
  EXPECT_NEAR(mapPoint(centre).x, before.x, 0.01);
  EXPECT_NEAR(mapPoint(centre).y, before.y, 0.01);
  EXPECT_FALSE(map->IsZooming);
  EXPECT_EQ(map->touchesDistance, -1.0f);

  // Narrowed: down a level, at scale 2 there.
  play({{0, Phase::Begin, {{60, 240}, {260, 240}}},
        {0.05, Phase::Move, {{70, 240}, {250, 240}}, {{60, 240}, {260, 240}}},
        {0.1, Phase::End, {{70, 240}, {250, 240}}}});
  EXPECT_EQ(map->zoom, 4);
  EXPECT_FLOAT_EQ(map->CurrentZoomValueForLayer, 2.0f);
}

TEST_F(GestureTest, PinchingStopsAtTheFirstAndTheTopLevel) {
  struct Row {
    int level;
    float to;  // finger distance after the move, from 200
  } rows[] = {{3, 150}, {6, 260}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    map->SetCity(city, db.get(), r.level, 1000, 1000);
    play({{0, Phase::Begin, {{60, 240}, {260, 240}}},
          {0.05, Phase::Move, {{160 - r.to / 2, 240}, {160 + r.to / 2, 240}}, {{60, 240}, {260, 240}}}});
    EXPECT_EQ(map->zoom, r.level);
    EXPECT_EQ(map->CurrentZoomValueForLayer, 1.0f);
  }
}

TEST_F(GestureTest, ADoubleTapZoomsInInsteadOfTapping) {
  gMapController->GpsState = 1;  // following, without asking for fixes
  // Two taps on house 101: the first one's tap is cancelled by the second touch.
  play({{0, Phase::Begin, {{230, 50}}},
        {0.05, Phase::End, {{230, 50}}},
        {0.12, Phase::Begin, {{230, 50}}, {}, 2},
        {0.15, Phase::End, {{230, 50}}, {}, 2}},
       0.5);
  EXPECT_FALSE(gMapController->CurrentAddress);
  EXPECT_FALSE(map->SelectedHouse);
  EXPECT_EQ(map->zoom, 6);
  EXPECT_FALSE(map->AnimateZoom);
  EXPECT_EQ(gMapController->GpsState, 0);
  // The tapped point stays where it was on the screen: (230, 50) at level 5 is (920, 200) at level 6.
  EXPECT_NEAR(map->pos.x + 230, 920, 1.0);

  // At the top level a double tap does nothing.
  gMapController->GpsState = 1;  // following, without asking for fixes
  const Point at = map->pos;
  play({{0, Phase::Begin, {{100, 100}}, {}, 2}, {0.05, Phase::End, {{100, 100}}, {}, 2}}, 0.3);
  EXPECT_EQ(map->zoom, 6);
  EXPECT_EQ(map->pos.x, at.x);
  EXPECT_EQ(gMapController->GpsState, 1);
}

TEST_F(GestureTest, NothingHappensWhileZoomingOrWithoutACity) {
  map->AnimateZoom = true;
  play({{0, Phase::Begin, {{100, 100}}}, {0.01, Phase::Move, {{50, 50}}, {{100, 100}}}});
  EXPECT_EQ(map->touchesDistance, -1.0f);
  EXPECT_FALSE(map->IsMoving);
  play({}, 0.5);  // the animation ends by itself
  ASSERT_FALSE(map->AnimateZoom);

  map->SetCity(nullptr, nullptr, 5, 0, 0);
  const Point at = map->pos;
  play({{0, Phase::Begin, {{100, 100}}}, {0.01, Phase::Move, {{50, 50}}, {{100, 100}}}, {0.3, Phase::End, {{50, 50}}}});
  play({{0, Phase::Begin, {{230, 50}}}, {0.01, Phase::End, {{230, 50}}}}, 0.3);
  EXPECT_EQ(map->pos.x, at.x);
  EXPECT_FALSE(gMapController->CurrentAddress);
}

TEST_F(GestureTest, ATapRightAfterAPanDoesNotHitTest) {
  play({{0, Phase::Begin, {{228, 50}}}, {0.01, Phase::Move, {{230, 50}}, {{228, 50}}}, {0.2, Phase::End, {{230, 50}}}},
       0.3);
  EXPECT_FALSE(gMapController->CurrentAddress);
  EXPECT_FALSE(map->SelectedHouse);
  // The same tap without the move selects the house.
  play({{0, Phase::Begin, {{230, 50}}}, {0.05, Phase::End, {{230, 50}}}}, 0.3);
  ASSERT_TRUE(gMapController->CurrentAddress);
  EXPECT_EQ(gMapController->CurrentAddress->uuid, 101);
}

TEST_F(GestureTest, CameraIconsMoveWithTheMapWhenPinched) {
  gCameraController->SetDrawCameras(true);
  map->SetCity(city, db.get(), 5, 560, 400);
  draw();
  const CameraItem& cam = *(*gCameraController->CameraArray)[2];  // at (600, 300)
  const Point was = {cam.rectX - map->pos.x, cam.rectY - map->pos.y};
  EXPECT_TRUE(PixelNear(frame, int(was.x + 3), int(was.y + 20), 38, 38, 46, 25));
  play({{0, Phase::Begin, {{110, 240}, {210, 240}}},
        {0.05, Phase::Move, {{85, 240}, {235, 240}}, {{110, 240}, {210, 240}}},
        {0.1, Phase::End, {{85, 240}, {235, 240}}}});
  // Scale 1.5 about the view's centre.
  EXPECT_FLOAT_EQ(cam.rectX, 600 * 1.5f - 14.75f);
  const Point now = {cam.rectX - map->pos.x, cam.rectY - map->pos.y};
  EXPECT_NEAR(now.x + 14.75f, 160 + (was.x + 14.75f - 160) * 1.5f, 0.5);
  draw();
  EXPECT_TRUE(PixelNear(frame, int(now.x + 3), int(now.y + 20), 38, 38, 46, 25));
}

// --- the single tap's hit test ---

enum class Before { Nothing, Cameras, House104Selected, Station603Selected };

TEST_F(GestureTest, TheTapFindsCamerasHousesStopsAndRoadsInThatOrder) {
  struct Row {
    const char* what;
    Before before;
    Point at;           // view point (level 5, position 0: also the level and map point)
    std::string kind;   // "camera", an item Type, or "" for nothing
    int id;             // camera id or the item's uuid
    int goid;
    std::string name;
  } rows[] = {
      {"camera over a house", Before::Cameras, {230, 50}, "camera", 1, 0, ""},
      {"house with a label", Before::Nothing, {230, 50}, "house", 101, 0, "ЛЕНИНА Д. 12"},
      {"house without a label", Before::Nothing, {330, 30}, "house", 102, 0, "МИРА"},
      {"house inside which a stop stands", Before::Nothing, {72, 252}, "house", 104, 0, "САДОВАЯ"},
      {"selected house again: its stop", Before::House104Selected, {72, 252}, "bus", 601, 0, "Садовая"},
      {"metro stop", Before::Nothing, {302, 248}, "bus", 603, 0, "Рынок"},
      {"selected stop again", Before::Station603Selected, {302, 248}, "", 0, 0, ""},
      {"pam stop beside a road", Before::Nothing, {160, 155}, "street", 11, 0, "ЛЕНИНА"},
      {"grouped road", Before::Nothing, {476, 300}, "street", 12, 77, "МИРА"},
      {"road without an id", Before::Nothing, {250, 404}, "", 0, 0, ""},
      {"stop without a row", Before::Nothing, {300, 334}, "", 0, 0, ""},
      {"empty ground", Before::Nothing, {250, 330}, "", 0, 0, ""},
      {"tile not loaded", Before::Nothing, {1000, 900}, "", 0, 0, ""},
      {"left of the level", Before::Nothing, {-20, 10}, "", 0, 0, ""},
      {"right of the level", Before::Nothing, {2100, 10}, "", 0, 0, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    gCameraController->Clear();
    gCameraController->ShownCamera.reset();
    gMapController->HideAddress();
    map->SetCity(city, db.get(), 5, 160, 240);
    draw();  // tile 0 is cached: the tap only looks at loaded tiles
    auto earlier = std::make_shared<SearchItem>();
    gMapController->CurrentAddress = earlier;
    switch (r.before) {
      case Before::Cameras: gCameraController->SetDrawCameras(true); draw(); break;
      case Before::House104Selected: map->SelectHouse(104, 70, 250); break;
      case Before::Station603Selected: map->SelectedStation = 603; break;
      case Before::Nothing: break;
    }
    if (r.at.x > 320 || r.at.y > 480) {
      map->clickPoint = r.at;  // beyond the screen: straight to the tap
      map->MapClick();
    } else {
      tap(r.at);
    }
    const SearchItemPtr& shown = gMapController->CurrentAddress;
    if (r.kind == "camera") {
      ASSERT_TRUE(gCameraController->ShownCamera);
      EXPECT_EQ(gCameraController->ShownCamera->idnum, r.id);
      EXPECT_EQ(shown, earlier);
    } else if (r.kind.empty()) {
      EXPECT_FALSE(gCameraController->ShownCamera);
      EXPECT_EQ(shown, earlier);
    } else {
      ASSERT_NE(shown, earlier);
      ASSERT_TRUE(shown);
      EXPECT_EQ(shown->Type, r.kind);
      EXPECT_EQ(shown->uuid, r.id);
      EXPECT_EQ(shown->goid, r.goid);
      EXPECT_EQ(shown->Name, r.name);
    }
    // A tapped house is selected where it stands, without the view moving.
    if (r.kind == "house") {
      ASSERT_TRUE(map->SelectedHouse);
      EXPECT_EQ(map->SelectedHouse->houseId, r.id);
      EXPECT_EQ(map->pos.x, 0);
      EXPECT_EQ(map->pos.y, 0);
    }
    if (r.kind == "bus") {
      EXPECT_EQ(map->SelectedStation, r.id);
    }
    if (r.kind == "street") {
      EXPECT_FALSE(map->RoadDataArray.empty());
    }
  }
}

// A tap while another process holds the city file past a statement's wait: what lies under the
// finger could not be read, and the person hears why, once for the tap, instead of seeing nothing.
TEST_F(GestureTest, ATapWhileAnotherProcessWritesTheCitySaysSoOnce) {
  std::vector<std::string> alerts;
  platform::AlertView::resetAll();
  platform::AlertView::setObserver([&](const platform::AlertView& a, platform::AlertView::Event e) {
    if (e == platform::AlertView::Event::Shown) alerts.push_back(a.message());
  });
  draw();
  const struct {
    const char* what;
    Point at;
  } rows[] = {{"house", {230, 50}}, {"stop", {302, 248}}, {"road", {476, 300}}};
  {
    testsupport::CityWriter writer(path, "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');");
    ASSERT_TRUE(writer.started());
    for (const auto& r : rows) {
      SCOPED_TRACE(r.what);
      auto earlier = std::make_shared<SearchItem>();
      gMapController->CurrentAddress = earlier;
      alerts.clear();
      tap(r.at);
      EXPECT_EQ(alerts, std::vector<std::string>{
                            "Файл города сейчас записывает другая программа. Попробуйте ещё раз, когда она закончит."});
      EXPECT_EQ(gMapController->CurrentAddress, earlier);
      EXPECT_EQ(map->SelectedStation, 0);
      EXPECT_FALSE(map->DrawAnimFlag);
    }
    EXPECT_TRUE(writer.finish());
  }
  alerts.clear();
  tap({230, 50});
  EXPECT_TRUE(alerts.empty());
  ASSERT_TRUE(gMapController->CurrentAddress);
  EXPECT_EQ(gMapController->CurrentAddress->Name, "ЛЕНИНА Д. 12");
  platform::AlertView::setObserver({});
  platform::AlertView::resetAll();
}

TEST_F(GestureTest, TheFlagMarksATappedHouseEvenWithoutALabel) {
  struct Row {
    Point at;
    Point flag;  // level units
  } rows[] = {{{230, 50}, {230, 50}}, {{305, 25}, {330, 50}}};
  for (const Row& r : rows) {
    gMapController->HideAddress();
    draw();
    tap(r.at);
    ASSERT_TRUE(map->DrawAnimFlag);
    EXPECT_EQ(map->_flagPoint.x, r.flag.x);
    EXPECT_EQ(map->_flagPoint.y, r.flag.y);
  }
  // A stop gets the flag on itself.
  gMapController->HideAddress();
  tap({302, 248});
  EXPECT_EQ(map->_flagPoint.x, 300);
  EXPECT_EQ(map->_flagPoint.y, 250);
}

TEST_F(GestureTest, AHouseWithoutAnAddressOnlyClearsTheSelection) {
  draw();
  tap({230, 50});
  ASSERT_TRUE(map->SelectedHouse);
  ASSERT_TRUE(map->DrawAnimFlag);
  const int counter = map->SelectedHouseCounter;
  tap({430, 50});  // house 103
  EXPECT_FALSE(map->SelectedHouse);
  EXPECT_TRUE(map->SelectedHouses.empty());
  EXPECT_FALSE(map->DrawAnimFlag);
  EXPECT_EQ(map->SelectedHouseCounter, counter + 1);
  map->SetPosition({300, 240});  // both houses on the screen
  ASSERT_EQ(map->pos.x, 140);
  draw();
  EXPECT_TRUE(PixelNear(frame, 410 - 140, 70, 200, 180, 150));
  EXPECT_TRUE(PixelNear(frame, 215 - 140, 70, 200, 180, 150));
}

TEST_F(GestureTest, AStopTappedWhileTheTransportScreenIsElsewhereKeepsTheSelection) {
  // The phone's transport screen in another state: the stop is shown without touching the map's
  // selection (ShowObject's mode 3); in state 0 the selection makes way for it.
  TransportViewController transport;
  gTransportViewController = &transport;
  gTransportController->Screen = &transport;
  struct Row {
    int state;
    bool streetKept;
  } rows[] = {{1, true}, {0, false}};
  for (const Row& r : rows) {
    transport.CurrentWindowState = r.state;
    gMapController->HideAddress();
    draw();
    map->SelectStreet(11, 0);
    tap({302, 248});
    ASSERT_TRUE(gMapController->CurrentAddress);
    EXPECT_EQ(gMapController->CurrentAddress->uuid, 603);
    EXPECT_EQ(map->SelectedStation, 603);
    EXPECT_EQ(!map->RoadDataArray.empty(), r.streetKept) << r.state;
  }
  gTransportViewController = nullptr;
}

TEST_F(GestureTest, TheMouseDragsDoubleClicksAndWheelsThroughTheSameHandlers) {
  platform::MouseTouches mouse(*map);
  auto& loop = platform::RunLoop::main();
  map->SetCity(city, db.get(), 5, 400, 400);
  const Point start = map->pos;
  mouse.mouseMove({10, 10}, loop.now());  // no button: no touch
  mouse.mouseDown({100, 100}, 1, loop.now());
  mouse.mouseMove({90, 95}, loop.now());
  mouse.mouseUp({80, 90}, loop.now() + 0.5);
  EXPECT_FLOAT_EQ(map->pos.x, start.x + 20);
  EXPECT_FLOAT_EQ(map->pos.y, start.y + 10);
  EXPECT_FALSE(map->IsMoving);

  // Two wheel steps widen the fingers by 50 points: half a level.
  mouse.wheel({160, 240}, 2, loop.now());
  EXPECT_FLOAT_EQ(map->CurrentZoomValueForLayer, 1.5f);
  EXPECT_EQ(map->touchesDistance, -1.0f);
  mouse.wheel({160, 240}, -8, loop.now());  // far more than there is: back down a level, at most one
  EXPECT_EQ(map->zoom, 4);

  // A click taps after the delay; a double click zooms in instead.
  mouse.mouseDown({200, 200}, 1, loop.now());
  mouse.mouseUp({200, 200}, loop.now());
  EXPECT_TRUE(map->timer);
  mouse.mouseDown({200, 200}, 2, loop.now());
  EXPECT_FALSE(map->timer);
  EXPECT_TRUE(map->AnimateZoom);
  mouse.mouseUp({200, 200}, loop.now());
  EXPECT_FALSE(map->timer);
}

TEST(PointToSegment, DistancesToTheEndsAndTheInside) {
  struct Row {
    Point p, a, b;
    float d;
  } rows[] = {
      {{5, 3}, {0, 0}, {10, 0}, 3},     // beside the inside
      {{-3, 4}, {0, 0}, {10, 0}, 5},    // before a
      {{13, 4}, {0, 0}, {10, 0}, 5},    // past b
      {{1, 1}, {2, 2}, {2, 2}, 1.41421356f},  // a point segment
  };
  for (const Row& r : rows) EXPECT_NEAR(EAGLView::PointToSegmentDist(r.p, r.a, r.b), r.d, 1e-5);
}

}  // namespace
}  // namespace mapview
