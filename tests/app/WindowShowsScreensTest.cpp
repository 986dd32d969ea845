// What a person at the desktop sees: the window on an X server of the test's own, read back from the
// server (not from the GL buffer the frame was drawn in), against the headless frame of the same
// screen. The map draws with a GL context of its own, so these screens are the ones where a context
// or framebuffer left behind by the map would take the window's frames. VELKOR_UI_SHOTS=DIR keeps
// what the server showed as PNG files. The headless frame is composed whole, on a framebuffer of its
// own, so that a window that composes only what changed is held to the whole picture.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "map/EAGLView.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/TextMetrics.h"
#include "platform/window/HeadlessScreen.h"
#include "platform/window/WindowHost.h"
#include "support/UiFixture.h"
#include "support/Xvfb.h"
#include "ui_phone/MapHostView.h"
#include "ui_phone/Menu.h"
#include "ui_phone/PhoneMapFixture.h"
#include "ui_tablet/TabletFixture.h"

using namespace platform;

namespace {

// The window of `window` on an X server of its own, compared with headless frames at the same scale.
class OnDisplay {
 public:
  // Empty when it worked, else why not (no Xvfb skips, anything else fails).
  std::string open(UIWindow& window, float scale) {
    // Room for the tablet at twice its points.
    xvfb_ = std::make_unique<testsupport::Xvfb>("2200x1600x24");
    if (xvfb_->display().empty()) return "no Xvfb";
    if (const char* d = std::getenv("DISPLAY")) saved_ = d;
    setenv("DISPLAY", xvfb_->display().c_str(), 1);
    std::string why;
    host_ = WindowHost::create(window, scale, "test", &why);
    if (!host_) return why;
    const CGSize size = window.bounds().size;
    screen_ = HeadlessScreen::create(static_cast<int>(size.width), static_cast<int>(size.height), scale);
    if (!screen_) return "no headless screen";
    window_ = &window;
    return {};
  }
  ~OnDisplay() {
    screen_.reset();
    host_.reset();
    if (saved_.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", saved_.c_str(), 1);
  }

  // From here the window draws its own frames on the main run loop, as the program's does.
  void startFrames() { host_->start(RunLoop::main()); }
  WindowHost& host() { return *host_; }

  // Shows a frame in the window and checks that the server shows what the headless frame holds.
  // Without `present`, what the window drew by itself is read: a window left behind fails. Within
  // `exact` (window points), no pixel may differ.
  void expectShownAsHeadless(const std::string& name, bool present = true, CGRect exact = CGRect{}) {
    SCOPED_TRACE(name);
    if (present) host_->present();
    Image shown = testsupport::shownOnScreen(host_->sdlWindow());
    const float s = screen_->scale();
    screen_ = HeadlessScreen::create(static_cast<int>(window_->bounds().size.width),
                                     static_cast<int>(window_->bounds().size.height), s);
    ASSERT_TRUE(screen_);
    Image headless = screen_->frame(*window_);
    ASSERT_FALSE(shown.empty()) << "the X server gave no picture of the window";
    ASSERT_EQ(shown.width, headless.width);
    ASSERT_EQ(shown.height, headless.height);
    if (const char* dir = std::getenv("VELKOR_UI_SHOTS"); dir && *dir) shown.writePNG(std::string(dir) + "/" + name + ".png");
    int off = 0, firstOffRow = -1;
    for (int y = 0; y < shown.height; ++y)
      for (int x = 0; x < shown.width; ++x) {
        const uint8_t *a = shown.pixel(x, y), *b = headless.pixel(x, y);
        if (std::abs(a[0] - b[0]) > 8 || std::abs(a[1] - b[1]) > 8 || std::abs(a[2] - b[2]) > 8) {
          if (firstOffRow < 0) firstOffRow = y;
          ++off;
        }
      }
    EXPECT_LT(off, shown.width * shown.height / 1000) << off << " pixels differ, the first in row " << firstOffRow;
    int offInside = 0;
    for (int y = static_cast<int>(exact.origin.y * s); y < static_cast<int>(CGRectGetMaxY(exact) * s); ++y)
      for (int x = static_cast<int>(exact.origin.x * s); x < static_cast<int>(CGRectGetMaxX(exact) * s); ++x) {
        const uint8_t *a = shown.pixel(x, y), *b = headless.pixel(x, y);
        offInside += std::abs(a[0] - b[0]) > 8 || std::abs(a[1] - b[1]) > 8 || std::abs(a[2] - b[2]) > 8;
      }
    EXPECT_EQ(offInside, 0) << "pixels differ around the position mark";
  }

  // Puts the position mark at a point of the window over the map, as a fix there would, lets it pulse
  // on and, after each of a few steps has been shown, checks that the step was drawn by the map and
  // composed by the window over the mark's box alone, and that the window shows the whole picture.
  void expectPulseShown(const std::string& name, const MapHostView& host, CGPoint at) {
    SCOPED_TRACE(name);
    auto& loop = RunLoop::main();
    const CGPoint p = host.convertPointFromView(at, nullptr);
    const float v = gMapView->CurrentZoomValueForLayer, zv = gMapView->levelZoomValue();
    gMapView->GpsLocation = {(p.x + gMapView->pos.x) / v * zv, (p.y + gMapView->pos.y) / v * zv};
    gMapView->StateChanged();
    loop.advance(0.3);
    for (int step = 0; step < 3; ++step) {
      const int parts = gMapView->stats.partFrames;
      for (int ms = 0; ms < 200 && gMapView->stats.partFrames == parts; ++ms) loop.advance(0.001);
      ASSERT_GT(gMapView->stats.partFrames, parts) << "no step of the pulse drew the mark's box alone";
      // The window's beat shows the step before the next step comes.
      loop.advance(0.04);
      const Compositor::Stats& composed = host_->compositor().lastFrame();
      EXPECT_TRUE(composed.part) << "the window composed a step of the pulse whole";
      EXPECT_LE(composed.area.size.width, 80);
      EXPECT_LE(composed.area.size.height, 80);
      expectShownAsHeadless(name + "-" + std::to_string(step), false, CGRectMake(at.x - 45, at.y - 45, 90, 90));
    }
  }

  // uitest::varied over a rectangle in points of the headless frame.
  int varied(float x0, float y0, float x1, float y1) {
    const float s = screen_->scale();
    return uitest::varied(screen_->frame(*window_), static_cast<int>(x0 * s), static_cast<int>(y0 * s),
                          static_cast<int>(x1 * s), static_cast<int>(y1 * s));
  }

 private:
  std::unique_ptr<testsupport::Xvfb> xvfb_;
  std::string saved_;
  std::unique_ptr<WindowHost> host_;
  std::unique_ptr<HeadlessScreen> screen_;
  UIWindow* window_ = nullptr;
};

// A screen fixture (phone or tablet) with the fonts people see and a window on a display of its own.
template <typename Screens>
class OnDisplayTest : public Screens, public ::testing::WithParamInterface<float> {
 protected:
  void SetUp() override {
    Screens::SetUp();
    this->font.reset();
    TextMetrics::setCurrent(nullptr);
  }
  void TearDown() override {
    display.reset();
    Screens::TearDown();
  }
  // The town opened and the window made at the test's scale; false when the test is to end (skipped
  // without Xvfb, or failed).
  bool openTownOnDisplay() {
    this->openTown();
    if (this->HasFatalFailure()) return false;
    const std::string why = display->open(*this->window, GetParam());
    if (why == "no Xvfb") {
      [&] { GTEST_SKIP() << why; }();
      return false;
    }
    EXPECT_EQ(why, "");
    if (!why.empty()) return false;
    // The map draws its frames (with its own context) while it is on show.
    this->settle(0.5);
    return true;
  }
  std::string name(const std::string& base) const { return GetParam() == 1 ? base : base + "@2x"; }
  std::unique_ptr<OnDisplay> display = std::make_unique<OnDisplay>();
};

using PhoneOnDisplayTest = OnDisplayTest<PhoneMapTest>;
using TabletOnDisplayTest = OnDisplayTest<TabletTest>;

// A window point for the mark whose ring lies half under `view` (the bubble), at its bottom's middle.
CGPoint halfUnder(const UIView& view) {
  const CGRect r = view.convertRectToView(view.bounds(), nullptr);
  return CGPointMake(CGRectGetMidX(r), CGRectGetMaxY(r) - 10);
}

auto scaleName = [](const auto& info) { return info.param == 1 ? std::string("x1") : std::string("x2"); };

TEST_P(PhoneOnDisplayTest, TheWindowShowsTheMapScreenAndTheMenuAsTheHeadlessFrames) {
  if (!openTownOnDisplay()) return;
  ASSERT_GT(display->varied(0, 64, 320, 438), 50) << "the map drew nothing to compare";
  display->expectShownAsHeadless(name("window-phone-map"));

  root->ShowView(gMenu, false);
  settle(0.5);
  ASSERT_EQ(root->currentView, gMenu);
  display->expectShownAsHeadless(name("window-phone-menu"));
}

// After steps that take no shot (a shot would draw and show a frame itself), the window has caught up
// by itself: with what changed without any input (the map moved as a followed position moves it, a
// text an answer brings) and with where a slide ended.
TEST_P(PhoneOnDisplayTest, TheWindowCatchesUpWithChangesThatComeWithoutInput) {
  if (!openTownOnDisplay()) return;
  display->startFrames();
  auto& loop = RunLoop::main();
  loop.advance(0.5);
  display->expectShownAsHeadless(name("window-phone-map-shown"), false);

  const EAGLView::CGPoint centre = {gMapView->pos.x + 160 + 90, gMapView->pos.y + 240 + 70};
  loop.scheduleTimer(0.1, false, [centre] { gMapView->SetPosition(centre); });
  loop.advance(0.5);
  ASSERT_GT(display->varied(0, 64, 320, 438), 50) << "the map drew nothing to compare";
  display->expectShownAsHeadless(name("window-phone-map-moved"), false);

  root->ShowView(gMenu, false);
  loop.advance(0.6);
  ASSERT_EQ(root->currentView, gMenu);
  display->expectShownAsHeadless(name("window-phone-menu-slid"), false);

  loop.scheduleTimer(0.1, false, [] { gMenu->CityName->setTitle("Заречный"); });
  loop.advance(0.5);
  display->expectShownAsHeadless(name("window-phone-menu-answered"), false);
}

// The pulsing position mark in the window: alone on the map, and half under the address bubble.
TEST_P(PhoneOnDisplayTest, TheWindowShowsEachStepOfThePulsingMarkAsTheHeadlessFrame) {
  if (!openTownOnDisplay()) return;
  display->startFrames();
  display->expectPulseShown(name("window-phone-pulse"), *map().MapView, CGPointMake(160, 250));
  map().ShowMapInfo("Ост. \"Площадь\"");
  settle(0.5);
  display->expectPulseShown(name("window-phone-pulse-bubble"), *map().MapView, halfUnder(*map().MapInfoView));
  // A window event (the window uncovered) as the mark moves composes the whole window.
  const int parts = gMapView->stats.partFrames;
  gMapView->GpsLocation.x += 2;
  gMapView->StateChanged();
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  display->host().handleEvent(exposed);
  RunLoop::main().advance(0.04);
  ASSERT_GT(gMapView->stats.partFrames, parts) << "the map drew more than the mark's move";
  EXPECT_FALSE(display->host().compositor().lastFrame().part);
  display->expectShownAsHeadless(name("window-phone-pulse-uncovered"), false);
}

INSTANTIATE_TEST_SUITE_P(Scales, PhoneOnDisplayTest, ::testing::Values(1.0f, 2.0f), scaleName);

TEST_P(TabletOnDisplayTest, TheWindowShowsTheMapBesideThePanelAsTheHeadlessFrame) {
  if (!openTownOnDisplay()) return;
  ASSERT_GT(display->varied(400, 100, 1000, 700), 50) << "the map drew nothing to compare";
  display->expectShownAsHeadless(name("window-tablet"));
}

// The pulsing position mark beside the panel, half under the bubble, and with the panel hidden.
TEST_P(TabletOnDisplayTest, TheWindowShowsEachStepOfThePulsingMarkAsTheHeadlessFrame) {
  if (!openTownOnDisplay()) return;
  display->startFrames();
  display->expectPulseShown(name("window-tablet-pulse"), *s().MapView, CGPointMake(672, 396));
  s().ShowMapInfo("Ост. \"Площадь\"");
  settle(0.5);
  display->expectPulseShown(name("window-tablet-pulse-bubble"), *s().MapView, halfUnder(*s().MapInfoView));
  s().HideMapInfo();
  s().HidePanel(nullptr);
  settle(0.5);
  display->expectPulseShown(name("window-tablet-pulse-panel-hidden"), *s().MapView, CGPointMake(200, 396));
}

INSTANTIATE_TEST_SUITE_P(Scales, TabletOnDisplayTest, ::testing::Values(1.0f, 2.0f), scaleName);

}  // namespace
