// What a person at the desktop sees: the window on an X server of the test's own, read back from the
// server (not from the GL buffer the frame was drawn in), against the headless frame of the same
// screen. The map draws with a GL context of its own, so these screens are the ones where a context
// or framebuffer left behind by the map would take the window's frames. VELKOR_UI_SHOTS=DIR keeps
// what the server showed as PNG files.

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

  // Shows a frame in the window and checks that the server shows what the headless frame holds.
  // Without `present`, what the window drew by itself is read: a window left behind fails.
  void expectShownAsHeadless(const std::string& name, bool present = true) {
    SCOPED_TRACE(name);
    if (present) host_->present();
    Image shown = testsupport::shownOnScreen(host_->sdlWindow());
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

INSTANTIATE_TEST_SUITE_P(Scales, PhoneOnDisplayTest, ::testing::Values(1.0f, 2.0f), scaleName);

TEST_P(TabletOnDisplayTest, TheWindowShowsTheMapBesideThePanelAsTheHeadlessFrame) {
  if (!openTownOnDisplay()) return;
  ASSERT_GT(display->varied(400, 100, 1000, 700), 50) << "the map drew nothing to compare";
  display->expectShownAsHeadless(name("window-tablet"));
}

INSTANTIATE_TEST_SUITE_P(Scales, TabletOnDisplayTest, ::testing::Values(1.0f, 2.0f), scaleName);

}  // namespace
