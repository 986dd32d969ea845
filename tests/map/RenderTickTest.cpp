// The render tick of a map standing on show (the tablet's, which is always on show), on the virtual
// clock: what it draws and how often it runs while nothing moves, with the position mark in view or
// out of it, what a step of the mark's pulse draws, and how a change after rest or sleep is drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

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
// and its ticks rest unless something on show moves; the pulse alone wakes them only for its steps.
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
      // The pulse: a step once in two of a window's frames, and a tick for each step only.
      {"the mark in view", [] { position(kInView); }, {}, 14, 16, 16},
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

// An animation that starts after a rest, or while the ticks sleep until the pulse's next step, steps by
// the tick from its first frame, as it did while ticks ran all along: the time without ticks is not
// taken for one long step.
TEST_F(RenderTickTest, AZoomStartedAfterRestOrSleepStepsByTheTick) {
  struct Case {
    const char* what;
    platform::Point mark;
    std::function<bool()> ticksWait;
  };
  const Case cases[] = {
      {"after a rest", {0, 0}, [this] { return app->RenderResting(); }},
      {"while the ticks sleep for the pulse", kInView, [this] { return app->RenderSleeping(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map->SetZoom(5);
    map->SetPosition({160, 240});
    gMapView->GpsLocation = {0, 0};
    if (c.mark.x != 0) position(c.mark);
    RunLoop::main().advance(2.02);
    ASSERT_TRUE(c.ticksWait());
    auto second = event({{160, 240}}, {}, 2);
    map->touchesBegan(second.allTouches, second);
    map->touchesEnded(second.allTouches, second);
    ASSERT_TRUE(map->AnimateZoom);
    RunLoop::main().runOnce(0);
    EXPECT_FLOAT_EQ(map->CurrentZoomValueForLayer, 1.0f);
    RunLoop::main().advance(0.01);
    EXPECT_NEAR(map->CurrentZoomValueForLayer, 1.06f, 1e-4f);
    RunLoop::main().advance(0.5);
    ASSERT_FALSE(map->AnimateZoom);
  }
}

// A step of the pulse with nothing else changed draws and hands on only the box of the mark's ring,
// and the picture is the one a whole frame of the same moment draws, over a whole pulse and more.
TEST_F(RenderTickTest, APulseStepDrawsOnlyTheMarksBoxWithTheSamePixelsAsAWholeFrame) {
  position(kInView);
  RunLoop::main().advance(0.2);
  for (int step = 0; step < 20; ++step) {
    SCOPED_TRACE(step);
    const int parts = map->stats.partFrames, before = frames;
    for (int ms = 0; ms < 100 && frames == before; ++ms) RunLoop::main().advance(0.001);
    ASSERT_EQ(frames, before + 1);
    ASSERT_EQ(map->stats.partFrames, parts + 1) << "the step drew the whole view";
    const platform::Rect box = map->stats.lastDrawn;
    // The widest ring is 60 points across, the mark and the filter's edge add a few.
    EXPECT_LE(box.size.width, 70);
    EXPECT_LE(box.size.height, 70);
    EXPECT_TRUE(box.origin.x < kInView.x && kInView.x < box.origin.x + box.size.width && box.origin.y < kInView.y &&
                kInView.y < box.origin.y + box.size.height);
    const platform::Image stepped = frame;
    // The same moment drawn whole: a step of no time, the ticks not woken (which would count the time
    // since the step for the pulse).
    const auto wake = std::exchange(map->wakeTicks, nullptr);
    map->setNeedsDraw();
    map->update(0);
    map->wakeTicks = wake;
    ASSERT_EQ(frames, before + 2);
    ASSERT_EQ(map->stats.partFrames, parts + 1);
    ASSERT_EQ(stepped.pixels.size(), frame.pixels.size());
    int off = 0, fx = -1, fy = -1, most = 0;
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x)
        for (int k = 0; k < 4; ++k) {
          const int d = std::abs(stepped.pixel(x, y)[k] - frame.pixel(x, y)[k]);
          if (d == 0) continue;
          if (fx < 0) fx = x, fy = y;
          ++off, most = std::max(most, d);
        }
    EXPECT_EQ(off, 0) << "the step's picture differs from the whole frame's, first at " << fx << "," << fy
                      << " by up to " << most << "; box " << box.origin.x << "," << box.origin.y << " "
                      << box.size.width << "x" << box.size.height;
  }
}

// A mark that moves (a walk not followed) draws only its old and new boxes; anything else that changes
// with the pulse going on draws the whole view.
TEST_F(RenderTickTest, AnythingButTheMarkChangedDrawsTheWholeView) {
  auto isWhole = [&](const platform::Rect& r) {
    return r.origin.x == 0 && r.origin.y == 0 && r.size.width == static_cast<float>(map->backingWidth) &&
           r.size.height == static_cast<float>(map->backingHeight);
  };
  struct Case {
    const char* what;
    std::function<void()> change;
    bool wholeView;
  };
  const Case cases[] = {
      {"the mark moved by a walk", [] { position({kInView.x + 3, kInView.y + 1}); }, false},
      {"a finger on the map",
       [&] {
         auto down = event({{100, 100}});
         map->touchesBegan(down.allTouches, down);
         map->touchesEnded(down.allTouches, down);
       },
       true},
      {"a place shown", [&] { map->SetPosition({161, 240}); }, true},
      {"a stop selected", [&] { map->SelectedStation = 7; map->StateChanged(); }, true},
      {"the cameras shown", [] { gCameraController->SetDrawCameras(true); }, true},
      {"the flag dropped", [&] { map->ShowAnimFlag({200, 300}); }, true},
      {"the view resized", [&] { map->setFrame(0, 0, 320, 479); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    map->setFrame(0, 0, 320, 480);
    map->SetPosition({160, 240});
    position(kInView);
    RunLoop::main().advance(0.5);
    ASSERT_FALSE(isWhole(map->stats.lastDrawn)) << "the pulse drew the whole view";
    const int before = frames;
    c.change();
    RunLoop::main().runOnce(0);
    ASSERT_EQ(frames, before + 1) << "the change was not drawn at once";
    EXPECT_EQ(isWhole(map->stats.lastDrawn), c.wholeView);
    RunLoop::main().advance(0.5);
    map->SelectedStation = 0;
    map->HideAnimFlag();
    gCameraController->SetDrawCameras(false);
  }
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
