#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MapViewFixture.h"
#include "application/Application.h"
#include "map/MapController.h"
#include "platform/runloop/RunLoop.h"
#include "platform/base/Log.h"
#include "platform/graphics/Resources.h"
#include "support/CityWriter.h"
#include "ui_phone/MapHostView.h"

using mapview::ViewTest;
using testgl::PixelNear;

namespace {

constexpr int kBg[3] = {235, 230, 220};

bool allBackground(const platform::Image& f) {
  for (int y = 0; y < f.height; y += 3)
    for (int x = 0; x < f.width; x += 3)
      if (!PixelNear(f, x, y, kBg[0], kBg[1], kBg[2], 2)) return false;
  return true;
}

}  // namespace

TEST_F(ViewTest, SetCityPicksTheLevelAndCentresWithoutASavedPosition) {
  struct Case {
    int asked, level;
  } cases[] = {{12, 3}, {2, 3}, {3, 3}, {4, 4}, {7, 6}, {9, 6}, {-1, 3}};
  for (const Case& c : cases) {
    view->SetCity(city, db.get(), c.asked, -1, -1);
    EXPECT_EQ(view->zoom, c.level) << "asked " << c.asked;
    ASSERT_TRUE(view->CurrentZoomRect);
    EXPECT_EQ(view->CurrentZoomRect->z, c.level);
    EXPECT_FLOAT_EQ(view->CurrentZoomValueForLayer, 1.0f);
    // Centred: pos + half the view = half the level.
    EXPECT_FLOAT_EQ(view->pos.x + 160, view->CurrentZoomRect->width / 2);
    EXPECT_FLOAT_EQ(view->pos.y + 240, view->CurrentZoomRect->height / 2);
  }
  EXPECT_EQ(view->StartZoom, 3);
  EXPECT_EQ(view->TopZoom(), 6);
  // A position that is no number is treated as none.
  view->SetCity(city, db.get(), 5, INFINITY, 100);
  EXPECT_FLOAT_EQ(view->pos.x, 1024 - 160);
}

TEST_F(ViewTest, SetPositionClampsToTheLevelAndRejectsNonFiniteCentres) {
  view->SetCity(city, db.get(), 5, 0, 0);
  struct Case {
    float cx, cy, px, py;
  } cases[] = {
      {0, 0, 0, 0}, {2048, 2048, 2048 - 320, 2048 - 480}, {1000, 1000, 840, 760}, {-50, 3000, 0, 2048 - 480}};
  for (const Case& c : cases) {
    view->SetPosition({c.cx, c.cy});
    EXPECT_FLOAT_EQ(view->pos.x, c.px) << c.cx;
    EXPECT_FLOAT_EQ(view->pos.y, c.py) << c.cy;
  }
  view->SetPosition({NAN, 10});
  view->SetPosition({10, INFINITY});
  EXPECT_FLOAT_EQ(view->pos.x, 0);
  EXPECT_FLOAT_EQ(view->pos.y, 2048 - 480);
}

TEST_F(ViewTest, ALevelSmallerThanTheViewIsCentredWhateverThePosition) {
  open(kDeviceTablet);  // 1024 x 768 over level 3 (512 x 512)
  view->SetCity(city, db.get(), 3, 0, 0);
  EXPECT_FLOAT_EQ(view->pos.x, 256 - 512);
  EXPECT_FLOAT_EQ(view->pos.y, 256 - 384);
  view->SetPosition({500, 10});
  EXPECT_FLOAT_EQ(view->pos.x, 256 - 512);
  EXPECT_FLOAT_EQ(view->pos.y, 256 - 384);
  // Level 4 (1024 x 1024) is as wide as the view: only the height is free.
  view->SetZoom(4);
  view->SetPosition({900, 900});
  EXPECT_FLOAT_EQ(view->pos.x, 0);
  EXPECT_FLOAT_EQ(view->pos.y, 1024 - 768);
}

TEST_F(ViewTest, SetZoomKeepsTheLevelPointUnderTheZoomCentre) {
  view->SetCity(city, db.get(), 4, 260, 440);  // pos (100, 200)
  ASSERT_FLOAT_EQ(view->pos.x, 100);
  ASSERT_FLOAT_EQ(view->pos.y, 200);
  view->ZoomPoint = {160, 240};
  // Level 4 point under the zoom centre: (260, 440); level 5 is twice as large.
  view->SetZoom(5);
  EXPECT_EQ(view->zoom, 5);
  EXPECT_FLOAT_EQ(view->pos.x + 160, 2 * 260);
  EXPECT_FLOAT_EQ(view->pos.y + 240, 2 * 440);
  view->SetZoom(4);
  EXPECT_FLOAT_EQ(view->pos.x, 100);
  EXPECT_FLOAT_EQ(view->pos.y, 200);
  // Past the last level: clamped, the position does not move.
  view->SetZoom(6);
  view->SetZoom(8);
  EXPECT_EQ(view->zoom, 6);
}

TEST_F(ViewTest, FlingSlowsDownAndStopsAtTwoEdges) {
  view->SetCity(city, db.get(), 5, 1000, 1000);  // pos (840, 760)
  view->NeedDecelerate = true;
  view->DecelerationVector = {10, 0};
  view->LastMoveTime = 0.01;
  view->MovingTime = 0;
  render();
  EXPECT_NEAR(view->pos.x, 840 - 10 * 0.7 * 0.01 * 30, 1e-3);
  EXPECT_FLOAT_EQ(view->pos.y, 760);
  int steps = 1;
  while (view->NeedDecelerate && steps < 50) render(), ++steps;
  EXPECT_FALSE(view->NeedDecelerate);
  EXPECT_LE(std::fabs(view->DecelerationVector.x), 0.3f);
  EXPECT_LT(steps, 15);
  // Three frames at full speed (2.1 each), then halving every frame: about 8.4 in all.
  EXPECT_NEAR(view->pos.x, 840 - 8.4, 0.6);

  // A zero or nonsense step moves nothing, and nothing poisons the position.
  view->NeedDecelerate = true;
  view->DecelerationVector = {10, 10};
  view->LastMoveTime = 0;
  const auto before = view->pos;
  render(0);
  render(NAN);
  EXPECT_FLOAT_EQ(view->pos.x, before.x);
  EXPECT_FLOAT_EQ(view->pos.y, before.y);

  // Against the right edge alone the fling goes on; against the right and the bottom it stops.
  view->SetPosition({2048, 1000});
  view->NeedDecelerate = true;
  view->DecelerationVector = {-10, 0};
  view->LastMoveTime = 0.01;
  view->MovingTime = 0;
  render();
  EXPECT_TRUE(view->NeedDecelerate);
  view->SetPosition({2048, 2048});
  view->DecelerationVector = {-10, -10};
  render();
  EXPECT_FALSE(view->NeedDecelerate);
  EXPECT_FLOAT_EQ(view->pos.x, 2048 - 320);
  EXPECT_FLOAT_EQ(view->pos.y, 2048 - 480);
}

TEST_F(ViewTest, ZoomAnimationGrowsToTheNextLevelAndStopsAtTheTop) {
  view->SetCity(city, db.get(), 4, 500, 500);
  view->ZoomPoint = {160, 240};
  view->AnimateZoom = true;
  render(0.2f);  // counts as 1/30 s
  EXPECT_NEAR(view->CurrentZoomValueForLayer, 1.2f, 1e-5);
  EXPECT_EQ(view->zoom, 4);
  int steps = 1;
  while (view->AnimateZoom && steps < 20) render(), ++steps;
  EXPECT_FALSE(view->AnimateZoom);
  EXPECT_EQ(view->zoom, 5);
  EXPECT_FLOAT_EQ(view->CurrentZoomValueForLayer, 1.0f);
  EXPECT_LE(steps, 6);  // 1/6 s of growth at 6 per second
  // The level point under the zoom centre stayed: (500, 500) on level 4 is (1000, 1000) on level 5.
  EXPECT_NEAR(view->pos.x + 160, 1000, 2);
  EXPECT_NEAR(view->pos.y + 240, 1000, 2);

  // At the city's last level (6, below 9) there is nothing to grow into: no bounce.
  view->SetZoom(6);
  const auto before = view->pos;
  view->AnimateZoom = true;
  render();
  EXPECT_FALSE(view->AnimateZoom);
  EXPECT_EQ(view->zoom, 6);
  EXPECT_FLOAT_EQ(view->CurrentZoomValueForLayer, 1.0f);
  EXPECT_FLOAT_EQ(view->pos.x, before.x);
  EXPECT_FLOAT_EQ(view->pos.y, before.y);
}

TEST_F(ViewTest, FrameDrawsBackgroundLayersHousesRoadsAndRailway) {
  view->SetCity(city, db.get(), 5, 160, 240);  // pos (0, 0): screen point = level point
  render();
  ASSERT_EQ(frame.width, 320);
  ASSERT_EQ(frame.height, 480);
  EXPECT_TRUE(PixelNear(frame, 300, 20, 235, 230, 220, 2));  // background
  EXPECT_TRUE(PixelNear(frame, 50, 50, 120, 180, 100, 2));   // park polygon
  EXPECT_TRUE(PixelNear(frame, 205, 25, 200, 180, 150, 2));  // house fill
  // Road: white core two pixels wide on y = 150, grey (0.7) outline four wide.
  EXPECT_TRUE(PixelNear(frame, 100, 149, 255, 255, 255, 2));
  EXPECT_TRUE(PixelNear(frame, 100, 150, 255, 255, 255, 2));
  EXPECT_TRUE(PixelNear(frame, 100, 148, 178, 178, 178, 2));
  EXPECT_TRUE(PixelNear(frame, 100, 151, 178, 178, 178, 2));
  EXPECT_TRUE(PixelNear(frame, 100, 146, 235, 230, 220, 2));
  // Railway: dashes of five from its start at y = 200, drawn white over its own colour.
  for (int y : {202, 212, 222, 392}) EXPECT_TRUE(PixelNear(frame, 300, y, 255, 255, 255, 2)) << y;
  for (int y : {207, 217, 227, 387}) EXPECT_TRUE(PixelNear(frame, 300, y, 90, 90, 90, 2)) << y;
  EXPECT_TRUE(PixelNear(frame, 298, 202, 90, 90, 90, 2));  // the wider rail line beside the dash
}

TEST_F(ViewTest, RetinaDevicesDrawAtTwiceTheResolutionWithWiderLines) {
  EAGLView::setMachineNameOverride("iPhone3,1");
  open();
  EAGLView::setMachineNameOverride(std::nullopt);
  EXPECT_TRUE(view->is3gs);
  view->SetCity(city, db.get(), 5, 160, 240);
  render();
  ASSERT_EQ(frame.width, 640);
  ASSERT_EQ(frame.height, 960);
  // The road on y = 150 is now on pixel row 300: outline eight wide, core four.
  EXPECT_TRUE(PixelNear(frame, 200, 297, 178, 178, 178, 2));
  EXPECT_TRUE(PixelNear(frame, 200, 299, 255, 255, 255, 2));
  EXPECT_TRUE(PixelNear(frame, 200, 300, 255, 255, 255, 2));
  EXPECT_TRUE(PixelNear(frame, 200, 302, 178, 178, 178, 2));
  EXPECT_TRUE(PixelNear(frame, 200, 294, 235, 230, 220, 2));
  EXPECT_TRUE(PixelNear(frame, 100, 100, 120, 180, 100, 2));  // park at twice the size
}

TEST_F(ViewTest, EmptyOrMissingTilesDrawNothing) {
  // Tile 1 has no row, tile 4 has one whose blobs are all NULL; neither view shows tile 0.
  for (auto [cx, cy] : {std::pair{512.f + 160, 240.f}, {160.f, 512.f + 240}}) {
    view->SetCity(city, db.get(), 5, cx, cy);
    render();
    EXPECT_TRUE(allBackground(frame)) << cx << "," << cy;
  }
  // Both are cached after one query; a second frame asks nothing more.
  const int loaded = view->stats.tilesLoaded;
  render();
  EXPECT_EQ(view->stats.tilesLoaded, loaded);
}

TEST_F(ViewTest, DrawSegmentCullsPointsOffTheLevelWithoutQuerying) {
  view->SetCity(city, db.get(), 5, 2048, 2048);  // pos at the bottom-right corner
  EXPECT_EQ(view->DrawSegment(-1, 10), nullptr);
  EXPECT_EQ(view->DrawSegment(10, -1), nullptr);
  EXPECT_EQ(view->DrawSegment(2100, 10), nullptr);
  // A corner exactly on the right edge would name the first tile of the next row: not queried.
  EXPECT_EQ(view->DrawSegment(2048, 10), nullptr);
  EXPECT_EQ(view->DrawSegment(10, 2048), nullptr);
  EXPECT_TRUE(view->mSegments.empty());
  EXPECT_EQ(view->stats.tilesLoaded, 0);
  // A real tile loads once, under "pos-zoom".
  ASSERT_TRUE(view->context());
  EXPECT_NE(view->DrawSegment(1800, 150), nullptr);
  EXPECT_EQ(view->mSegments.count("3-5"), 1u);
  EXPECT_EQ(view->DrawSegment(1600, 300), view->mSegments["3-5"].get());
  EXPECT_EQ(view->stats.tilesLoaded, 1);
}

// A tile read that another process's lock refused read nothing: kept, the empty tile would stand for
// that part of the map until evicted. The frame reads no other tile after it (each would wait for
// the same writer), and a later frame reads them.
TEST_F(ViewTest, ATileTheLockRefusedIsReadAgainOnALaterFrame) {
  platform::RunLoop::main().reset();
  platform::RunLoop::main().setVirtualClock(true);
  view->SetCity(city, db.get(), 5, 1728 + 160, 240);  // tile 3 and those below it
  {
    testsupport::CityWriter writer(path, "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');");
    ASSERT_TRUE(writer.started());
    render();
    EXPECT_EQ(view->stats.tilesLoaded, 1);
    EXPECT_TRUE(view->mSegments.empty());
    EXPECT_TRUE(allBackground(frame));
    EXPECT_TRUE(writer.finish());
  }
  // A frame drawn meanwhile (the map moved, say) shows what it has and waits for the retry.
  view->setNeedsDraw();
  render();
  EXPECT_EQ(view->stats.tilesLoaded, 1) << "read again before the retry";
  platform::RunLoop::main().advance(EAGLView::kTileRetryDelay);
  EXPECT_TRUE(view->FrameDue());
  render();
  EXPECT_EQ(view->mSegments.count("3-5"), 1u);
  EXPECT_TRUE(PixelNear(frame, 1805 - 1728, 105, 150, 150, 200, 2));
  platform::RunLoop::main().reset();
  platform::RunLoop::main().setVirtualClock(false);
}

TEST_F(ViewTest, PendingSelectionColoursTheHouseAndItsGroupInLaterTiles) {
  view->SetCity(city, db.get(), 5, 1728 + 160, 240);  // tiles of column 3
  view->houseId = 201;
  render();
  EXPECT_EQ(view->houseId, 0);
  ASSERT_TRUE(view->SelectedHouse);
  EXPECT_EQ(view->SelectedHouse->houseId, 201);
  ASSERT_EQ(view->SelectedHouses.size(), 1u);
  EXPECT_TRUE(PixelNear(frame, 1805 - 1728, 105, 221, 85, 85, 2));
  // The other house of group 7 is coloured when its tile is drawn.
  view->SetPosition({1000 + 160, 240});
  render();
  EXPECT_EQ(view->SelectedHouses.size(), 2u);
  EXPECT_TRUE(PixelNear(frame, 1105 - 1000, 105, 221, 85, 85, 2));
}

TEST_F(ViewTest, EvictionKeepsTheViewWindowAndTilesOfSelectedHouses) {
  view->SetCity(city, db.get(), 5, 1728 + 160, 240);
  view->houseId = 201;
  view->SetPosition({1728 + 160, 400});  // pos.y 160: rows 0 and 1 are in sight
  render();  // loads tiles 3 (house 201) and 7
  ASSERT_EQ(view->mSegments.count("3-5"), 1u);
  ASSERT_EQ(view->mSegments.count("7-5"), 1u);
  view->SetPosition({160, 400});
  render();  // loads 0 and 4 (column 1 starts 512 points away, beyond the phone's 320)
  EXPECT_EQ(view->mSegments.size(), 4u);
  view->FreeSomeMemoryPlease();
  // Window: columns and rows 0..2 of the view's top-left tile (0, 0). Column 3 goes, except the
  // tile holding the selected house.
  EXPECT_EQ(view->mSegments.count("3-5"), 1u);
  EXPECT_EQ(view->mSegments.count("7-5"), 0u);
  for (const char* key : {"0-5", "4-5"}) EXPECT_EQ(view->mSegments.count(key), 1u) << key;
  EXPECT_EQ(view->SegmentDeleteQueue.size(), view->mSegments.size());

  // Another level: every tile of this one goes but the selected house's; the next frame reloads.
  view->SelectedHouses.clear();
  view->SelectedHouse.reset();
  view->ZoomPoint = {0, 0};
  view->SetZoom(4);
  view->FreeSomeMemoryPlease();
  EXPECT_TRUE(view->mSegments.empty());
  EXPECT_TRUE(view->SegmentDeleteQueue.empty());
  const int loaded = view->stats.tilesLoaded;
  render();
  EXPECT_GT(view->stats.tilesLoaded, loaded);
  EXPECT_EQ(view->mSegments.count("0-4"), 1u);
}

TEST_F(ViewTest, EvictionTakesAtMostSixtyTilesPerCall) {
  view->SetCity(city, db.get(), 6, 8192, 8192);  // 16 x 16 tiles, view at the bottom-right
  ASSERT_TRUE(view->context());
  for (int i = 0; i < 70; ++i) view->DrawSegment((i % 14) * 512, (i / 14) * 512);
  ASSERT_EQ(view->mSegments.size(), 70u);
  view->FreeSomeMemoryPlease();
  EXPECT_EQ(view->mSegments.size(), 10u);
  view->FreeSomeMemoryPlease();
  EXPECT_TRUE(view->mSegments.empty());
}

TEST_F(ViewTest, CleanUpForgetsTilesLevelsAndSelection) {
  view->SetCity(city, db.get(), 5, 160, 240);
  view->houseId = 101;
  render();
  ASSERT_FALSE(view->SelectedHouses.empty());
  view->CleanUp();
  EXPECT_TRUE(view->mSegments.empty());
  EXPECT_TRUE(view->mSizes.empty());
  EXPECT_TRUE(view->SelectedHouses.empty());
  EXPECT_FALSE(view->SelectedHouse);
  EXPECT_EQ(view->houseId, 0);
  // Without a city nothing is drawn at all.
  view->SetCity(nullptr, nullptr, 5, 0, 0);
  const int before = frames;
  render();
  EXPECT_EQ(frames, before);
}

class BadLevelsTest : public ViewTest {
 protected:
  Writer writer() const override { return write; }
  static void write(const std::string& p) {
    auto d = citykit::createCityDatabase(p);
    ASSERT_TRUE(d);
    mapview::addLevels(*d, {{0, 0, 100, 100, 2, 0},       // no scale: skipped
                            {0, 0, 512, 512, 3, 4},       // first usable
                            {0, 0, 600, 600, 3, 4},       // the same number again: skipped
                            {0, 0, 1024, 1024, 4, 2},
                            {0, 0, 4096, 4096, 6, 0.5f}});  // a gap: not used
  }
};

TEST_F(BadLevelsTest, LevelsAreCheckedAndConsecutive) {
  platform::LogCapture log;
  view->SetCity(city, db.get(), 6, -1, -1);
  ASSERT_EQ(view->mSizes.size(), 2u);
  EXPECT_EQ(view->StartZoom, 3);
  EXPECT_EQ(view->TopZoom(), 4);
  EXPECT_EQ(view->zoom, 4);
  EXPECT_FLOAT_EQ(view->CurrentZoomRect->width, 1024);
  EXPECT_TRUE(log.contains("levels jump from 4 to 6"));
}

class NoLevelsTest : public ViewTest {
 protected:
  Writer writer() const override { return write; }
  static void write(const std::string& p) {
    auto d = citykit::createCityDatabase(p);
    ASSERT_TRUE(d);
    mapview::addLevels(*d, {{0, 0, 0, 512, 3, 1}, {0, 0, 512, 512, 4, -2}, {0, 0, 512, 512, 12, 1}});
  }
};

TEST_F(NoLevelsTest, ACityWithoutUsableLevelsShowsTheEmptyBackground) {
  view->SetCity(city, db.get(), 3, 10, 10);
  EXPECT_FALSE(view->CurrentZoomRect);
  view->SetZoom(4);
  view->SetPosition({10, 10});
  view->FreeSomeMemoryPlease();
  render();
  ASSERT_EQ(frames, 1);
  EXPECT_TRUE(allBackground(frame));
}

TEST_F(ViewTest, TheApplicationFollowsEveryLevelAndPositionChange) {
  platform::TempDir docs;
  platform::setDocumentsPath(docs.path());
  platform::RunLoop::main().setVirtualClock(true);
  {
    Application app(kDevicePhone);
    gCityDB = db.get();  // the application starts without a city database
    view->setObserver(gMapController);
    view->SetCity(city, db.get(), 5, 1000, 700);
    EXPECT_EQ(app.DefaultZoom, 5);
    EXPECT_FLOAT_EQ(app.DefaultPositionX, 1000);
    EXPECT_FLOAT_EQ(app.DefaultPositionY, 700);
    view->SetPosition({1200, 900});
    EXPECT_FLOAT_EQ(app.DefaultPositionX, 1200);
    EXPECT_FLOAT_EQ(app.DefaultPositionY, 900);
    view->SetZoom(4);
    EXPECT_EQ(app.DefaultZoom, 4);
    // A fling moves the saved position with the view.
    view->NeedDecelerate = true;
    view->DecelerationVector = {10, 0};
    view->LastMoveTime = 0.01;
    render();
    EXPECT_FLOAT_EQ(app.DefaultPositionX, view->pos.x + 160);
    view->setObserver(nullptr);
  }
  platform::RunLoop::main().reset();
  platform::RunLoop::main().setVirtualClock(false);
  platform::setDocumentsPath("");
}

TEST_F(ViewTest, ResizingTheViewReallocatesTheBackingStore) {
  view->SetCity(city, db.get(), 5, 160, 240);
  render();
  ASSERT_EQ(frame.width, 320);
  view->setFrame(0, 0, 200, 400);
  EXPECT_EQ(view->backingWidth, 200);
  EXPECT_EQ(view->backingHeight, 400);
  render();
  EXPECT_EQ(frame.width, 200);
  EXPECT_EQ(frame.height, 400);
  // Still one point per pixel, around the same centre: the park's (65, 45) is at (5, 5) now.
  EXPECT_TRUE(PixelNear(frame, 5, 5, 120, 180, 100, 2));
  // No backing store: no frame at all.
  view->setFrame(0, 0, 0, 0);
  const int before = frames;
  render();
  EXPECT_EQ(frames, before);
}

// The screens centre the map on what they show and then resize it (the tablet's panel hides): the
// level point at the view's centre stays there, unless the clamp keeps the level's edge at the view's;
// the first size brings back the first place.
TEST_F(ViewTest, AResizedViewKeepsItsCentreWithinTheClampAndComesBack) {
  struct Case {
    const char* what;
    int level;
    platform::Point asked;
    float width, height;
    platform::Point centre;  // the level point at the view's centre after the resize
  } cases[] = {
      {"narrower, inside the level", 5, {1000, 1000}, 200, 100, {1000, 1000}},
      {"wider, inside the level", 5, {1000, 1000}, 1024, 768, {1000, 1000}},
      {"narrower, at the level's corner", 5, {0, 0}, 200, 100, {160, 240}},
      {"wider at the corner", 5, {0, 0}, 1024, 768, {512, 384}},
      {"wider at the far edge", 5, {2048, 1000}, 1024, 768, {2048 - 512, 1000}},
      {"wider than the level, which is centred", 3, {100, 100}, 1024, 768, {256, 256}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view->setFrame(0, 0, 320, 480);
    view->SetCity(city, db.get(), c.level, c.asked.x, c.asked.y);
    const auto first = view->pos;
    view->setFrame(10, 20, c.width, c.height);
    EXPECT_FLOAT_EQ(view->pos.x + c.width / 2, c.centre.x);
    EXPECT_FLOAT_EQ(view->pos.y + c.height / 2, c.centre.y);
    // Moving the frame without resizing it moves nothing on the map.
    const auto resized = view->pos;
    view->setFrame(30, 40, c.width, c.height);
    EXPECT_FLOAT_EQ(view->pos.x, resized.x);
    EXPECT_FLOAT_EQ(view->pos.y, resized.y);
    view->setFrame(0, 0, 320, 480);
    EXPECT_FLOAT_EQ(view->pos.x, first.x);
    EXPECT_FLOAT_EQ(view->pos.y, first.y);
  }

  // Moved between the two resizes: the new place's centre is kept, not the one before.
  view->SetCity(city, db.get(), 5, 0, 0);
  view->setFrame(0, 0, 1024, 768);
  view->SetPosition({700, 600});
  view->setFrame(0, 0, 320, 480);
  EXPECT_FLOAT_EQ(view->pos.x + 160, 700);
  EXPECT_FLOAT_EQ(view->pos.y + 240, 600);
}

// The render timer ticks a hundred times a second whether or not anything changed: a still view
// draws no frame on its ticks, and each kind of change draws the frames it needs, after which the view
// is still again.
TEST_F(ViewTest, AStillViewDrawsOnlyWhenSomethingChanged) {
  view->SetCity(city, db.get(), 5, 160, 240);
  view->canDrawCameras = [] { return true; };
  const std::vector<Vec2> path = {{20, 20}, {200, 200}, {255, -1}};
  struct Case {
    const char* what;
    std::function<void(EAGLView&)> change;
  };
  const Case cases[] = {
      {"a move onto tiles not loaded yet", [](EAGLView& v) { v.SetPosition({1300, 300}); }},
      {"a move by a finger's worth", [](EAGLView& v) { v.pos.x += 3; }},
      {"a zoom", [](EAGLView& v) { v.SetZoom(4); }},
      {"a zoom animation", [](EAGLView& v) { v.AnimateZoom = true; }},
      {"a fling", [](EAGLView& v) {
         v.DecelerationVector = {-20, 0};
         v.LastMoveTime = 0.01;
         v.MovingTime = 0;
         v.NeedDecelerate = true;
       }},
      {"a resize", [](EAGLView& v) { v.setFrame(0, 0, 320, 400); }},
      {"the flag dropped", [](EAGLView& v) { v.ShowAnimFlag({230, 50}); }},
      {"the flag lifted", [](EAGLView& v) { v.HideAnimFlag(); }},
      {"a house selected", [](EAGLView& v) { v.SelectHouse(101, 230, 50); }},
      {"a path shown", [&path](EAGLView& v) { v.ShowPath(&path); }},
      {"a path gone", [](EAGLView& v) { v.UnselectPath(); }},
      {"a camera picture arrived", [](EAGLView& v) { v.UpdateCameraBuffers = true; }},
      {"the list of cameras", [](EAGLView& v) { v.SetCameras({}); }},
      {"the cameras hidden", [](EAGLView& v) { v.canDrawCameras = [] { return false; }; }},
      {"a stop chosen", [](EAGLView& v) { v.SelectedStation = 3; }},
      {"the position mark gone", [](EAGLView& v) { v.GpsLocation = {0, 0}; }},
  };
  render();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int still = frames;
    for (int i = 0; i < 5; ++i) render(0.01f);
    EXPECT_EQ(frames, still) << "frames drawn while nothing changed";
    // The position mark pulses for as long as it is shown, so it is put on before the case that
    // takes it away; its pulse then draws once in seven ticks.
    if (std::string(c.what) == "the position mark gone") {
      view->GpsLocation = {230, 50};
      for (int i = 0; i < 8; ++i) render(0.01f);
      EXPECT_EQ(frames, still + 2) << "the position mark shown, then a step of its pulse";
    }
    const int before = frames;
    c.change(*view);
    for (int i = 0; i < 100; ++i) render(0.01f);
    EXPECT_GT(frames, before) << "no frame after the change";
    EXPECT_TRUE(view->ViewDrawn());
    const int after = frames;
    for (int i = 0; i < 5; ++i) render(0.01f);
    EXPECT_EQ(frames, after) << "frames drawn once the change was shown";
  }
}

// A screen built again hands the map a new host of the same size: the map, standing still, must still
// give it a frame, or the new screen shows no map at all.
TEST_F(ViewTest, ANewHostOfTheStillMapGetsAFrame) {
  view->SetCity(city, db.get(), 5, 160, 240);
  auto first = std::make_shared<MapHostView>(platform::CGRectMake(0, 0, 320, 480));
  first->setMap(view.get());
  render();
  ASSERT_FALSE(first->lastFrame().empty());
  first->setMap(nullptr);
  auto second = std::make_shared<MapHostView>(platform::CGRectMake(0, 0, 320, 480));
  second->setMap(view.get());
  render();
  EXPECT_FALSE(second->lastFrame().empty());
}
