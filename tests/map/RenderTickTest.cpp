// The render tick of a map standing on show (the tablet's, which is always on show), on the virtual
// clock: what it draws and how often it runs while nothing moves, with the position mark in view or
// out of it, and how a change after rest is drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "InteractionFixture.h"
#include "core/Timer.h"
#include "platform/ui/UIView.h"

namespace {

using mapview::InteractionTest;
using platform::RunLoop;

// Level 5 of the interaction city is 2048 map units square with the origin in the north-west; the
// view (320 x 480 at position 0, 0) shows map units 0..320 x 0..480.
constexpr platform::Point kInView = {230, 50};
constexpr platform::Point kOutOfView = {1500, 1500};

class RenderTickTest : public InteractionTest {
 protected:
  void SetUp() override {
    InteractionTest::SetUp();
    start(kDeviceTablet);
    RunLoop::main().advance(0.2);
    ASSERT_TRUE(map->ViewDrawn());
  }

  // A position as the location controller hands it on (easting, northing of map units here).
  static void position(platform::Point p) { gMapController->UpdateGpsPosition(p.x, 2048 - p.y); }

  struct Count {
    int frames = 0, ticks = 0;
  };
  // Frames drawn and ticks run over `seconds` of the clock; a tick on show reads the frame timer.
  Count over(double seconds, const std::function<void()>& meanwhile = {}) {
    Count c;
    const int before = frames;
    uint64_t stamp = gFrameTimer->lastTicks;
    const int steps = static_cast<int>(std::lround(seconds / 0.001));
    for (int i = 0; i < steps; ++i) {
      RunLoop::main().advance(0.001);
      if (meanwhile) meanwhile();
      if (gFrameTimer->lastTicks != stamp) ++c.ticks;
      stamp = gFrameTimer->lastTicks;
    }
    c.frames = frames - before;
    return c;
  }
};

// A still map with a position draws only what shows it: nothing while the mark is out of view (even
// as it moves there), a frame for every other of a window's thirty while the mark pulses in view,
// and its ticks rest unless something on show moves.
TEST_F(RenderTickTest, AStillMapDrawsThePulseFifteenTimesASecondAndNothingForAMarkOutOfView) {
  struct Case {
    const char* what;
    std::function<void()> place;
    std::function<void()> meanwhile;  // every millisecond of the measured second
    int minFrames, maxFrames, maxTicks;
  };
  int step = 0;
  const Case cases[] = {
      {"no position", [] {}, {}, 0, 0, 0},
      {"the mark out of view", [] { position(kOutOfView); }, {}, 0, 0, 0},
      // A walk extrapolated every 0.05 s, out of view: each new position looks, none draws.
      {"the mark moving out of view", [] { position(kOutOfView); },
       [&] {
         if (++step % 50 == 0) position({kOutOfView.x + step / 50.0f, kOutOfView.y});
       },
       0, 0, 25},
      // The pulse: a step in every seventh tick of 0.01 s, once in two of a window's frames.
      {"the mark in view", [] { position(kInView); }, {}, 13, 15, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gMapView->GpsLocation = {0, 0};
    gMapView->StateChanged();
    RunLoop::main().advance(0.1);
    c.place();
    RunLoop::main().advance(0.1);
    const float pulse = gMapView->GpsAnimTime;
    const Count n = over(1.0, c.meanwhile);
    EXPECT_GE(n.frames, c.minFrames);
    EXPECT_LE(n.frames, c.maxFrames);
    EXPECT_LE(n.ticks, c.maxTicks);
    if (c.minFrames > 0) {
      // The pulse keeps its pace: a second of ticks moved it on by a second (it restarts each second).
      const float moved = std::fmod(gMapView->GpsAnimTime - pulse + 1.0f, 1.0f);
      EXPECT_LT(std::min(moved, 1.0f - moved), 0.1f) << "the pulse moved on by " << moved;
    } else {
      RunLoop::main().advance(0.02);  // the tick after the last position
      EXPECT_TRUE(app->RenderResting()) << "ticks run with nothing to draw";
    }
  }
}

// From rest, every kind of change starts the ticks again at once, and what it changed is drawn on the
// loop's next pass, before the clock moves on; afterwards the ticks rest again.
TEST_F(RenderTickTest, AChangeATouchAnAnswerOrAPositionWakesTheTicksAndIsDrawnAtOnce) {
  auto screen = std::make_shared<platform::UIView>(platform::CGRectMake(0, 0, 100, 100));
  struct Case {
    const char* what;
    std::function<void()> change;
    bool drawsMap;
  };
  const Case cases[] = {
      {"a finger moving the map",
       [&] {
         auto down = event({{100, 100}});
         map->touchesBegan(down.allTouches, down);
         auto moved = event({{90, 100}}, {{100, 100}});
         map->touchesMoved(moved.allTouches, moved);
         map->touchesEnded(moved.allTouches, moved);
       },
       true},
      {"a new position in view", [] { position(kInView); }, true},
      {"a place shown", [&] { map->SetPosition({400, 400}); }, true},
      {"the cameras shown", [] { gCameraController->SetDrawCameras(true); }, true},
      // An answer shown beside the map: the map has nothing new to draw, but its ticks look.
      {"a view changed by an answer", [&] { screen->setBackgroundColor(platform::UIColor::redColor()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A mark in view would pulse: none between the cases.
    gMapView->GpsLocation = {0, 0};
    gMapView->StateChanged();
    RunLoop::main().advance(1.5);
    ASSERT_TRUE(app->RenderResting());
    ASSERT_FALSE(app->RenderTimer);
    const int before = frames;
    const uint64_t stamp = gFrameTimer->lastTicks;
    c.change();
    EXPECT_FALSE(app->RenderResting());
    RunLoop::main().runOnce(0);
    EXPECT_NE(gFrameTimer->lastTicks, stamp) << "no tick on the next pass";
    if (c.drawsMap) EXPECT_EQ(frames, before + 1) << "the change was not drawn at once";
    else EXPECT_EQ(frames, before);
  }
  RunLoop::main().advance(1.5);
  EXPECT_TRUE(app->RenderResting());
}

// An animation that starts after a rest steps by the tick from its first frame, as it did while ticks
// ran all along: the rest is not taken for one long step.
TEST_F(RenderTickTest, AZoomStartedAfterRestStepsByTheTick) {
  RunLoop::main().advance(2);
  ASSERT_TRUE(app->RenderResting());
  auto second = event({{160, 240}}, {}, 2);
  map->touchesBegan(second.allTouches, second);
  map->touchesEnded(second.allTouches, second);
  ASSERT_TRUE(map->AnimateZoom);
  RunLoop::main().runOnce(0);
  EXPECT_FLOAT_EQ(map->CurrentZoomValueForLayer, 1.0f);
  RunLoop::main().advance(0.01);
  EXPECT_NEAR(map->CurrentZoomValueForLayer, 1.06f, 1e-4f);
}

// The life cycle's pause holds: changes and positions do not start paused ticks, ResumeRender does.
TEST_F(RenderTickTest, PausedTicksStayPausedWhateverChanges) {
  app->PauseRender();
  const int before = frames;
  map->SetPosition({400, 400});
  position(kInView);
  RunLoop::main().advance(1);
  EXPECT_FALSE(app->RenderTimer);
  EXPECT_EQ(frames, before);
  app->ResumeRender();
  RunLoop::main().advance(0.02);
  EXPECT_GT(frames, before);
}

}  // namespace
