#pragma once
// A phone-sized key window on the virtual clock, with the deterministic font, for view tests; and a
// headless screen for the tests that look at pixels (made on first use).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/FixedTextMetrics.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/window/HeadlessScreen.h"

namespace uitest {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(true);
    platform::AlertView::resetAll();
    platform::UIScreen::setDevice(platform::DeviceKind::Phone);
    window = std::make_shared<platform::UIWindow>(platform::UIScreen::bounds());
    window->makeKeyAndVisible();
  }
  void TearDown() override {
    if (platform::UIView::firstResponder()) platform::UIView::firstResponder()->resignFirstResponder();
    window.reset();
    screen.reset();
    platform::AlertView::resetAll();
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(false);
  }

  // The composed frame of the window; skips the test when there is no GL.
  platform::Image frame(float scale = 1) {
    if (!screen || screen->scale() != scale) {
      screen.reset();
      auto b = window->bounds();
      screen = platform::HeadlessScreen::create(static_cast<int>(b.size.width), static_cast<int>(b.size.height), scale);
    }
    if (!screen) return {};
    platform::Image img = screen->frame(*window);
    // VELKOR_UI_SHOTS=DIR keeps every frame a test composes, for a person to look at.
    if (const char* dir = std::getenv("VELKOR_UI_SHOTS")) {
      auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      img.writePNG(std::string(dir) + "/" + info->test_suite_name() + "." + info->name() + "." +
                   std::to_string(shots_++) + ".png");
    }
    return img;
  }

  // Adds a view straight into the window and returns it typed.
  template <typename T>
  std::shared_ptr<T> add(std::shared_ptr<T> v) {
    window->addSubview(v);
    return v;
  }

  platform::ScopedFixedTextMetrics font;
  int shots_ = 0;
  std::shared_ptr<platform::UIWindow> window;
  std::unique_ptr<platform::HeadlessScreen> screen;
};

// Colour at a pixel as r, g, b, a.
struct RGBA {
  int r, g, b, a;
};
inline RGBA at(const platform::Image& img, int x, int y) {
  const uint8_t* p = img.pixel(x, y);
  return {p[0], p[1], p[2], p[3]};
}
// How many pixels of a rectangle, sampled every 4, differ clearly from its first one: a flat area (an
// empty map) gives 0.
inline int varied(const platform::Image& img, int x0, int y0, int x1, int y1) {
  const uint8_t* first = img.pixel(x0, y0);
  int n = 0;
  for (int y = y0; y < std::min(y1, img.height); y += 4)
    for (int x = x0; x < std::min(x1, img.width); x += 4) {
      const uint8_t* p = img.pixel(x, y);
      n += std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 24;
    }
  return n;
}
inline bool near(RGBA c, int r, int g, int b, int tol = 6) {
  return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

}  // namespace uitest
