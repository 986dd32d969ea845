// The map view on its own: over a city database and a city it was handed, with no application, it
// tells its observer what a tap landed on and which level and place it shows.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "MapViewFixture.h"
#include "core/SearchClass.h"
#include "map/MapViewObserver.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Touch.h"

namespace mapview {
namespace {

using platform::Point;

// Every tap the view reports as a line ("house 101 0"); house and stop taps answer `shows`.
class RecordingObserver : public MapViewObserver {
 public:
  void mapDidTapCamera(const CameraItemPtr& camera) override {
    taps.push_back("camera " + std::to_string(camera->idnum));
  }
  bool mapDidTapHouse(int id, int group) override {
    taps.push_back("house " + std::to_string(id) + " " + std::to_string(group));
    return shows;
  }
  bool mapDidTapStop(int guid) override {
    taps.push_back("stop " + std::to_string(guid));
    // What an observer whose read another process's lock refused answers.
    if (refused) SQDB::noteLockRefusal("city.db3");
    return shows && !refused;
  }
  void mapDidTapRoad(int id, int group) override {
    taps.push_back("road " + std::to_string(id) + " " + std::to_string(group));
  }
  void mapMovedByHand() override { ++movedByHand; }
  void mapIsMoving() override { ++movingFrames; }
  void mapDidChangeZoom(int zoom) override { zooms.push_back(zoom); }
  void mapDidChangeCentre(float x, float y) override { centre = Point{x, y}; }

  bool shows = true;
  bool refused = false;
  std::vector<std::string> taps;
  int movedByHand = 0, movingFrames = 0;
  std::vector<int> zooms;
  std::optional<Point> centre;
};

class ObservedViewTest : public ViewTest {
 protected:
  Writer writer() const override { return writeInteractionCity; }

  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_EQ(gApp, nullptr);
    ASSERT_EQ(gCityDB, nullptr);  // the view queries the database it is handed, nothing else
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(true);
    view->setObserver(&observer);
    view->SetCameras(SearchClass(*db).get_cameras());
  }
  void TearDown() override {
    view.reset();
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(false);
    ViewTest::TearDown();
  }

  static platform::UIEvent event(Point at, Point from, int taps = 1) {
    platform::UIEvent e;
    platform::UITouch t;
    t.location = at;
    t.previousLocation = from;
    t.tapCount = taps;
    t.timestamp = e.timestamp = platform::RunLoop::main().now();
    e.allTouches = {t};
    return e;
  }

  // A finger down and up at a view point; the tap is tested once its delay has passed.
  void touch(Point at, int taps = 1) {
    auto e = event(at, at, taps);
    view->touchesBegan(e.allTouches, e);
    view->touchesEnded(e.allTouches, e);
  }

  RecordingObserver observer;
};

TEST_F(ObservedViewTest, TapsReachTheObserverCamerasFirstThenHousesStopsAndRoads) {
  // Level 5 at position 0: a view point is a level point and a map point (see writeInteractionCity).
  struct Row {
    const char* what;
    bool cameras;
    bool house104Selected;
    bool shows;  // what the observer answers for a house or a stop
    Point at;
    std::vector<std::string> taps;
    std::optional<Point> flag;  // none: no flag dropped
    int newRounds;              // selection rounds counted for a house that showed nothing
    int station;                // the selected stop afterwards
  } rows[] = {
      {"camera over a house", true, false, true, {230, 50}, {"camera 1"}, std::nullopt, 0, 0},
      {"house", false, false, true, {230, 50}, {"house 101 0"}, Point{230, 50}, 0, 0},
      {"house showing nothing", false, false, false, {230, 50}, {"house 101 0"}, std::nullopt, 1, 0},
      {"stop", false, false, true, {302, 248}, {"stop 603"}, Point{300, 250}, 0, 603},
      {"stop showing nothing", false, false, false, {300, 334}, {"stop 605"}, std::nullopt, 0, 0},
      {"stop inside the selected house", false, true, true, {72, 252}, {"stop 601"}, Point{70, 250}, 0, 601},
      {"road beside a pam stop", false, false, true, {160, 152}, {"road 11 0"}, std::nullopt, 0, 0},
      {"road without an id", false, false, true, {250, 404}, {}, std::nullopt, 0, 0},
      {"empty ground", false, false, true, {250, 330}, {}, std::nullopt, 0, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    view->SetCity(city, db.get(), 5, 160, 240);
    view->HideAnimFlag();
    view->SelectedStation = 0;
    view->canDrawCameras = [on = r.cameras] { return on; };
    view->RecreateCameraBuffers = true;
    render();  // tile 0 is loaded and the camera icons placed: the tap looks only at those
    if (r.house104Selected) view->SelectHouse(104, 70, 250);
    observer.taps.clear();
    observer.shows = r.shows;
    const int rounds = view->SelectedHouseCounter;

    touch(r.at);
    platform::RunLoop::main().advance(EAGLView::kTapDelay - 0.01);
    EXPECT_TRUE(observer.taps.empty()) << "before the tap delay";
    platform::RunLoop::main().advance(0.02);

    EXPECT_EQ(observer.taps, r.taps);
    EXPECT_EQ(view->DrawAnimFlag, r.flag.has_value());
    if (r.flag) {
      EXPECT_EQ(view->_flagPoint.x, r.flag->x);
      EXPECT_EQ(view->_flagPoint.y, r.flag->y);
    }
    EXPECT_EQ(view->SelectedHouseCounter, rounds + r.newRounds);
    EXPECT_EQ(view->SelectedStation, r.station);
  }
}

TEST_F(ObservedViewTest, TheLevelAndPlaceShownAreReported) {
  view->SetCity(city, db.get(), 5, 1000, 700);
  EXPECT_EQ(observer.zooms, std::vector<int>{5});
  ASSERT_TRUE(observer.centre);
  EXPECT_FLOAT_EQ(observer.centre->x, 1000);
  EXPECT_FLOAT_EQ(observer.centre->y, 700);

  view->SetPosition({1200, 900});
  EXPECT_FLOAT_EQ(observer.centre->x, 1200);
  EXPECT_FLOAT_EQ(observer.centre->y, 900);
  view->SetZoom(4);
  EXPECT_EQ(observer.zooms.back(), 4);

  // A pan: the hand is reported as it moves the map, each frame while it does, and the place the
  // next frame shows.
  view->SetZoom(5);
  view->SetPosition({1000, 700});
  render();
  EXPECT_EQ(observer.movedByHand, 0);
  EXPECT_EQ(observer.movingFrames, 0);
  auto down = event({100, 100}, {100, 100});
  view->touchesBegan(down.allTouches, down);
  auto move = event({60, 80}, {100, 100});
  view->touchesMoved(move.allTouches, move);
  EXPECT_EQ(observer.movedByHand, 1);
  render();
  EXPECT_EQ(observer.movingFrames, 1);
  EXPECT_FLOAT_EQ(observer.centre->x, 1040);
  EXPECT_FLOAT_EQ(observer.centre->y, 720);
  auto up = event({60, 80}, {60, 80});
  view->touchesEnded(up.allTouches, up);

  // A double tap zooms in about the finger: reported as a hand on the map, then the next level.
  platform::RunLoop::main().advance(1);
  touch({160, 240}, 2);
  EXPECT_EQ(observer.movedByHand, 2);
  for (int i = 0; i < 30 && view->AnimateZoom; ++i) render();
  ASSERT_FALSE(view->AnimateZoom);
  EXPECT_EQ(observer.zooms.back(), 6);
  EXPECT_EQ(view->zoom, 6);
  EXPECT_NEAR(observer.centre->x, view->pos.x / view->CurrentZoomValueForLayer + 160, 0.01);
}

// Two stops 10 units apart on tile 0, and a house away from them (a tile without houses and roads
// is not tapped at all).
void writeTwoStops(const std::string& path) {
  auto db = citykit::createCityDatabase(path);
  ASSERT_TRUE(db);
  addLevels(*db, {{0, 0, 512, 512, 3, 4}, {0, 0, 1024, 1024, 4, 2}, {0, 0, 2048, 2048, 5, 1}});
  citykit::TileRoads rd;
  rd.stops = {{0, 701, 100, 100}, {0, 702, 110, 100}};
  addTile(*db, 5, 0, citykit::encodeTileHouses(oneHouse(400, 400, 460, 460, 200, 180, 150, 901, std::nullopt, "")),
          {}, citykit::encodeTileRoads(rd));
}

class TwoStopsTest : public ObservedViewTest {
 protected:
  Writer writer() const override { return writeTwoStops; }
};

// A stop its observer could not read because another process held the file ends the tap: the
// stop beside it would be read after the same wait, and the person would hear the same twice.
TEST_F(TwoStopsTest, AStopTheLockRefusedEndsTheTap) {
  view->SetCity(city, db.get(), 5, 160, 240);
  render();
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "read");
    observer.taps.clear();
    observer.shows = false;
    observer.refused = refused;
    touch({105, 100});
    platform::RunLoop::main().advance(EAGLView::kTapDelay + 0.01);
    const std::vector<std::string> asked =
        refused ? std::vector<std::string>{"stop 701"} : std::vector<std::string>{"stop 701", "stop 702"};
    EXPECT_EQ(observer.taps, asked);
    EXPECT_EQ(view->SelectedStation, 0);
  }
}

}  // namespace
}  // namespace mapview
