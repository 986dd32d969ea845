#pragma once
// The application with the interaction city open: its own map view (wired as the application wires
// it) rendering headless at 320 x 480, the controllers reachable through the globals, and the main
// run loop on its virtual clock. At level 5 and position (0, 0) a view point is a level point and a
// map point.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MapViewFixture.h"
#include "application/Application.h"
#include "application/Globals.h"
#include "map/CameraController.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Touch.h"

namespace mapview {

class InteractionTest : public ViewTest {
 protected:
  Writer writer() const override { return writeInteractionCity; }

  void SetUp() override {
    ViewTest::SetUp();
    start(kDevicePhone);
  }
  void TearDown() override {
    app.reset();
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(false);
    platform::setDocumentsPath("");
    gDeviceType = kDevicePhone;
    ViewTest::TearDown();
  }

  void start(int device) {
    app.reset();
    view.reset();  // the application's own view is the one under test
    gDeviceType = device;
    platform::setDocumentsPath(docs.path());
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(true);
    app = std::make_unique<Application>(device);
    gCityDB = db.get();
    app->CurrentCity = city;
    map = gMapView;
    auto ctx = platform::gl::HeadlessContext::create();
    ASSERT_TRUE(ctx);
    ctx->setFrameSink([this](platform::Image&& img) {
      frame = std::move(img);
      ++frames;
    });
    map->setContext(std::move(ctx));
    map->setFrame(0, 0, 320, 480);
    map->SetCity(city, db.get(), 5, 160, 240);
  }

  void draw(float dt = 1.0f / 30.0f) { map->update(dt); }

  // A one-finger or two-finger event; every touch of it has the given tap count.
  static platform::UIEvent event(std::vector<platform::Point> at, std::vector<platform::Point> from = {},
                                 int taps = 1) {
    platform::UIEvent e;
    for (size_t i = 0; i < at.size(); ++i) {
      platform::UITouch t;
      t.location = at[i];
      t.previousLocation = i < from.size() ? from[i] : at[i];
      t.tapCount = taps;
      t.timestamp = platform::RunLoop::main().now();
      e.allTouches.push_back(t);
    }
    e.timestamp = platform::RunLoop::main().now();
    return e;
  }

  // A single tap at a view point, then the tap delay passing.
  void tap(platform::Point p) {
    auto e = event({p});
    map->touchesBegan(e.allTouches, e);
    map->touchesEnded(e.allTouches, e);
    platform::RunLoop::main().advance(EAGLView::kTapDelay + 0.01);
  }

  platform::TempDir docs;
  std::unique_ptr<Application> app;
  EAGLView* map = nullptr;
};

}  // namespace mapview
