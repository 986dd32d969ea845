#include <gtest/gtest.h>
#include <SDL.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform/ui/ApplicationMain.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UITextField.h"
#include "platform/window/WindowHost.h"
#include "support/UiFixture.h"
#include "support/Xvfb.h"

using namespace platform;

namespace {

using testsupport::Xvfb;

class WindowHostTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Real time: the window's clock is the wall clock.
    RunLoop::main().setVirtualClock(false);
    xvfb = std::make_unique<Xvfb>();
    if (xvfb->display().empty()) GTEST_SKIP() << "no Xvfb";
    if (const char* d = std::getenv("DISPLAY")) savedDisplay = d;
    setenv("DISPLAY", xvfb->display().c_str(), 1);
  }
  void TearDown() override {
    host.reset();
    if (savedDisplay.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", savedDisplay.c_str(), 1);
    xvfb.reset();
    UiFixture::TearDown();
  }
  static void push(SDL_Event e) { SDL_PushEvent(&e); }
  static SDL_Event mouse(Uint32 type, int x, int y, int clicks = 1) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x, e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x, e.button.y = y;
      e.button.clicks = static_cast<Uint8>(clicks);
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    return e;
  }

  // Opens the window at scale 1 and starts it on `loop`, whose clock the test moves by hand. What the
  // display says of the new window (shown, uncovered, focused) comes in real time: it is taken first.
  void startOnTheClock(RunLoop& loop) {
    std::string why;
    host = WindowHost::create(*window, 1, "test", &why);
    ASSERT_TRUE(host) << why;
    for (int i = 0; i < 30; ++i) {
      SDL_Delay(10);
      host->pumpEvents();
    }
    host->start(loop);
  }

  std::unique_ptr<Xvfb> xvfb;
  std::string savedDisplay;
  std::unique_ptr<WindowHost> host;
};

// Records what reaches it.
class TouchLog : public UIView {
 public:
  using UIView::UIView;
  std::vector<std::string> seen;
  void touchesBegan(const std::vector<UITouch>& t, const UIEvent& e) override {
    seen.push_back("began x" + std::to_string(t[0].tapCount) + " fingers " + std::to_string(e.allTouches.size()));
  }
  void touchesMoved(const std::vector<UITouch>&, const UIEvent& e) override {
    if (e.allTouches.size() == 2) {
      float d = std::abs(e.allTouches[0].location.x - e.allTouches[1].location.x);
      seen.push_back("pinch " + std::to_string(static_cast<int>(d)));
    }
  }
  void touchesEnded(const std::vector<UITouch>&, const UIEvent&) override { seen.push_back("ended"); }
};

TEST_F(WindowHostTest, MouseAndKeysReachTheViewsAndTheFrameMatchesTheHeadlessOne) {
  auto screen = add(std::make_shared<UIView>(CGRectMake(0, 20, 320, 460)));
  screen->setBackgroundColor(UIColor::whiteColor());
  auto button = std::make_shared<UIButton>(CGRectMake(20, 20, 200, 44), UIButtonTypeRoundedRect);
  button->setTitle("Карта");
  int taps = 0;
  button->addTarget(this, [&](UIControl*) { ++taps; }, UIControlEventTouchUpInside);
  screen->addSubview(button);
  auto field = std::make_shared<UITextField>(CGRectMake(20, 80, 280, 31));
  field->setBorderStyle(UITextBorderStyleRoundedRect);
  struct Returns : UITextFieldDelegate {
    int returns = 0;
    bool textFieldShouldReturn(UITextField&) override { return ++returns, true; }
  } d;
  field->setDelegate(&d);
  screen->addSubview(field);
  auto pad = std::make_shared<TouchLog>(CGRectMake(0, 200, 320, 200));
  pad->setMultipleTouchEnabled(true);
  screen->addSubview(pad);
  auto label = std::make_shared<UILabel>(CGRectMake(20, 130, 280, 30));
  label->setText("Проспект Мира, 5");
  screen->addSubview(label);

  std::string why;
  host = WindowHost::create(*window, 2, "test", &why);
  ASSERT_TRUE(host) << why;
  // Window pixels are twice the points.
  push(mouse(SDL_MOUSEBUTTONDOWN, 2 * 100, 2 * 60));
  push(mouse(SDL_MOUSEBUTTONUP, 2 * 100, 2 * 60));
  push(mouse(SDL_MOUSEBUTTONDOWN, 2 * 100, 2 * 115));
  push(mouse(SDL_MOUSEBUTTONUP, 2 * 100, 2 * 115));
  host->pumpEvents();
  EXPECT_EQ(taps, 1);
  ASSERT_TRUE(field->isFirstResponder());
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::snprintf(text.text.text, sizeof text.text.text, "%s", "Мира");
  push(text);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.sym = SDLK_BACKSPACE;
  push(key);
  key.key.keysym.sym = SDLK_RETURN;
  push(key);
  host->pumpEvents();
  EXPECT_EQ(field->text(), "Мир");
  EXPECT_EQ(d.returns, 1);
  // A double click is a second tap; Ctrl and a drag is two fingers spreading.
  push(mouse(SDL_MOUSEBUTTONDOWN, 2 * 160, 2 * 300, 2));
  push(mouse(SDL_MOUSEBUTTONUP, 2 * 160, 2 * 300, 2));
  host->pumpEvents();
  SDL_SetModState(KMOD_LCTRL);
  push(mouse(SDL_MOUSEBUTTONDOWN, 2 * 160, 2 * 300));
  host->pumpEvents();
  SDL_SetModState(KMOD_NONE);
  push(mouse(SDL_MOUSEMOTION, 2 * 180, 2 * 300));
  push(mouse(SDL_MOUSEBUTTONUP, 2 * 180, 2 * 300));
  host->pumpEvents();
  EXPECT_EQ(pad->seen, (std::vector<std::string>{"began x2 fingers 1", "ended", "began x1 fingers 2", "pinch 100",
                                                 "ended"}));
  field->resignFirstResponder();

  Image shown = host->frame();
  Image offscreen = frame(2);
  ASSERT_FALSE(offscreen.empty());
  ASSERT_EQ(shown.width, 640);
  ASSERT_EQ(shown.height, 960);
  ASSERT_EQ(offscreen.width, shown.width);
  int off = 0;
  for (int y = 0; y < shown.height; ++y)
    for (int x = 0; x < shown.width; ++x) {
      uitest::RGBA a = uitest::at(shown, x, y), b = uitest::at(offscreen, x, y);
      if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8) ++off;
    }
  EXPECT_LT(off, shown.width * shown.height / 1000) << off << " pixels differ";
  // Text really is on the frame, where the label is.
  int dark = 0;
  for (int y = 2 * 150; y < 2 * 180; ++y)
    for (int x = 2 * 20; x < 2 * 300; ++x) dark += uitest::at(shown, x, y).r < 100;
  EXPECT_GT(dark, 100);
}

}  // namespace

namespace {

// On the run loop the window draws a frame when something changed what it shows and none while it
// stands still; views in motion are drawn until they have arrived.
TEST_F(WindowHostTest, AStillWindowDrawsNoFrameAndEachChangeDrawsWhatItNeeds) {
#if defined(__SANITIZE_ADDRESS__)
  // A frame swapped onto the display leaves two blocks in the GL driver, which is unloaded before the
  // leak check can name it; the plain build runs this test.
  GTEST_SKIP() << "plain build only: the GL driver's block is reported without a name to suppress it by";
#endif
  RunLoop& loop = RunLoop::main();
  loop.setVirtualClock(true);
  auto screen = add(std::make_shared<UIView>(CGRectMake(0, 20, 320, 460)));
  screen->setBackgroundColor(UIColor::whiteColor());
  auto label = std::make_shared<UILabel>(CGRectMake(20, 20, 280, 30));
  label->setText("Проспект Мира, 5");
  screen->addSubview(label);
  auto box = std::make_shared<UIView>(CGRectMake(20, 80, 100, 100));
  box->setBackgroundColor(UIColor::blueColor());
  screen->addSubview(box);
  auto extra = std::make_shared<UIView>(CGRectMake(200, 80, 50, 50));
  std::shared_ptr<AlertView> alert = AlertView::create("Ошибка", "Нет связи", nullptr, {"OK"});

  ASSERT_NO_FATAL_FAILURE(startOnTheClock(loop));
  loop.advance(0.5);
  ASSERT_EQ(host->framesShown(), 1);

  struct Case {
    const char* what;
    std::function<void()> change;
    int atLeast = 1;  // frames it takes
  };
  SDL_Event exposed{};
  exposed.type = SDL_WINDOWEVENT;
  exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
  const Case cases[] = {
      {"a label's text", [&] { label->setText("Проспект Мира, 7"); }},
      {"a view moved", [&] { box->setFrame(CGRectMake(40, 80, 100, 100)); }},
      {"a view resized", [&] { box->setFrame(CGRectMake(40, 80, 120, 100)); }},
      {"a view hidden", [&] { box->setHidden(true); }},
      {"a view shown again", [&] { box->setHidden(false); }},
      {"a view's alpha", [&] { box->setAlpha(0.5); }},
      {"a background colour", [&] { box->setBackgroundColor(UIColor::redColor()); }},
      {"a sub-view added", [&] { screen->addSubview(extra); }},
      {"a sub-view sent back", [&] { screen->sendSubviewToBack(extra.get()); }},
      {"a sub-view brought to the front", [&] { screen->bringSubviewToFront(extra.get()); }},
      {"a sub-view removed", [&] { extra->removeFromSuperview(); }},
      {"a scroll", [&] { screen->setBounds(CGRectMake(0, 10, 320, 460)); }},
      {"a clip", [&] { screen->setClipsToBounds(true); }},
      {"a picture to draw again (the map's frame)", [&] { box->setNeedsDisplay(); }},
      {"a layout asked for", [&] { screen->setNeedsLayout(); }},
      {"an animation of 0.3 s",
       [&] {
         UIView::beginAnimations();
         UIView::setAnimationDuration(0.3);
         box->setFrame(CGRectMake(40, 250, 120, 100));
         box->setAlpha(1);
         UIView::commitAnimations();
       },
       8},
      {"an alert shown", [&] { alert->show(); }},
      {"the alert's text", [&] { alert->setMessage("Нет связи с сервером"); }},
      {"the alert gone", [&] { alert->dismissWithClickedButtonIndex(0, false); }},
      {"the window uncovered", [&] { host->handleEvent(exposed); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int still = host->framesShown();
    loop.advance(1);
    EXPECT_EQ(host->framesShown(), still) << "frames drawn while nothing changed";
    c.change();
    loop.advance(0.5);
    EXPECT_GE(host->framesShown(), still + c.atLeast) << "too few frames after the change";
  }
  // Once everything changed has been shown, the window is still again.
  const int frames = host->framesShown();
  loop.advance(1);
  EXPECT_EQ(host->framesShown(), frames);
}

// A waiting screen shows that it is alive: the window draws each step of a turning spinner, one frame
// a step, and none for a spinner out of sight or stopped.
TEST_F(WindowHostTest, ATurningSpinnerIsShownStepByStepAndOneOutOfSightDrawsNothing) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "plain build only: the GL driver's block is reported without a name to suppress it by";
#endif
  RunLoop& loop = RunLoop::main();
  loop.setVirtualClock(true);
  auto screen = add(std::make_shared<UIView>(CGRectMake(0, 20, 320, 460)));
  screen->setBackgroundColor(UIColor::whiteColor());
  auto spinner = std::make_shared<UIActivityIndicatorView>(CGRectMake(141, 200, 37, 37), UIActivityIndicatorViewStyleGray);
  screen->addSubview(spinner);
  ASSERT_NO_FATAL_FAILURE(startOnTheClock(loop));
  loop.advance(0.5);
  int frames = host->framesShown();
  spinner->startAnimating();
  loop.advance(1);
  EXPECT_NEAR(host->framesShown() - frames, 1 + UIActivityIndicatorView::kStepsPerSecond, 1);
  // Under a hidden screen it keeps turning, unseen and undrawn.
  screen->setHidden(true);
  loop.advance(0.1);
  frames = host->framesShown();
  loop.advance(1);
  EXPECT_EQ(host->framesShown(), frames);
  EXPECT_TRUE(spinner->isAnimating());
  screen->setHidden(false);
  spinner->stopAnimating();
  loop.advance(0.1);
  frames = host->framesShown();
  loop.advance(1);
  EXPECT_EQ(host->framesShown(), frames);
}

// A change after a still moment is shown on the loop's next pass, with the clock standing still; the
// frames after it keep the beat of 1/30 s, one frame for whatever changed meanwhile.
TEST_F(WindowHostTest, AChangeAfterRestIsShownAtOnceAndTheBeatPacesWhatFollows) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "plain build only: the GL driver's block is reported without a name to suppress it by";
#endif
  RunLoop& loop = RunLoop::main();
  loop.setVirtualClock(true);
  auto label = add(std::make_shared<UILabel>(CGRectMake(20, 40, 280, 30)));
  label->setText("Остановка 1");
  auto button = add(std::make_shared<UIButton>(CGRectMake(20, 100, 200, 44)));
  button->setTitle("Найти");
  ASSERT_NO_FATAL_FAILURE(startOnTheClock(loop));
  loop.advance(1);

  struct Case {
    const char* what;
    std::function<void()> change;
  };
  const Case cases[] = {
      {"a text set by an answer", [&] { label->setText("Остановка 2"); }},
      {"a press on a button", [&] { host->handleEvent(mouse(SDL_MOUSEBUTTONDOWN, 60, 120)); }},
      {"the button let go", [&] { host->handleEvent(mouse(SDL_MOUSEBUTTONUP, 60, 120)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loop.advance(0.5);
    const int still = host->framesShown();
    c.change();
    loop.runOnce(0);
    EXPECT_EQ(host->framesShown(), still + 1) << "the change waited for a beat";
    label->setText("Остановка 3");
    loop.runOnce(0);
    label->setText("Остановка 4");
    loop.runOnce(0);
    EXPECT_EQ(host->framesShown(), still + 1) << "a frame came before the beat";
    loop.advance(1.0 / 30);
    EXPECT_EQ(host->framesShown(), still + 2) << "the beat after the first frame drew no frame";
  }
}

TEST_F(WindowHostTest, ClosingTheWindowEndsTheApplicationAsATerminateRequestDoes) {
#if defined(__SANITIZE_ADDRESS__)
  // With every core busy, a library SDL loads and unloads on its own leaves one block behind that the
  // leak check reports without a name to suppress it by; the plain build runs this test.
  GTEST_SKIP() << "plain build only: a library SDL unloads is reported as leaking under load";
#endif
  std::string why;
  host = WindowHost::create(*window, 1, "test", &why);
  ASSERT_TRUE(host) << why;
  struct Life : ApplicationDelegate {
    int terminated = 0;
    void applicationWillTerminate() override { ++terminated; }
  } life;
  int status = ApplicationMain(life, RunLoop::main(), [&] {
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    host->pumpEvents();
    bool ended = RunLoop::main().runUntil([] { return RunLoop::main().stopRequested(); }, 5);
    return ended ? 7 : 1;
  });
  EXPECT_EQ(status, 7);
  EXPECT_EQ(life.terminated, 1);
}

}  // namespace

namespace {

TEST(WindowPlacement, TheAskedScaleWhereItFitsElseOneAndTheBarsAlwaysOnTheDisplay) {
  struct Case {
    const char* why;
    CGSize points;
    float scale;
    CGRect usable;
    float placedScale;
    int x, y;
  } cases[] = {
      {"tablet at 2 on 1280 x 1024", {1024, 768}, 2, CGRectMake(0, 0, 1280, 1024), 1, 128, 128},
      {"tablet at 2 on 3840 x 2160", {1024, 768}, 2, CGRectMake(0, 0, 3840, 2160), 2, 896, 312},
      {"tablet at 2 exactly filling the display", {1024, 768}, 2, CGRectMake(0, 0, 2048, 1536), 2, 0, 0},
      {"phone at 2 on 1280 x 1024", {320, 480}, 2, CGRectMake(0, 0, 1280, 1024), 2, 320, 32},
      {"phone at 2 under a panel 24 high", {320, 480}, 2, CGRectMake(0, 24, 1280, 936), 1, 480, 252},
      {"tablet at 2 on a second display", {1024, 768}, 2, CGRectMake(1280, 0, 1280, 1024), 1, 1408, 128},
      {"tablet at 1 on 800 x 600: cut at the right and bottom", {1024, 768}, 1, CGRectMake(0, 0, 800, 600), 1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const WindowHost::Placement p = WindowHost::Place(c.points, c.scale, c.usable);
    EXPECT_EQ(p.scale, c.placedScale);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST_F(WindowHostTest, ATabletWindowAtScaleTwoOnASmallerDisplayOpensAtScaleOneOnIt) {
#if defined(__SANITIZE_ADDRESS__)
  // A window of this size leaves a block in the software GL driver, which is unloaded before the
  // leak check can name it (at scale 1 as well); the choice itself is checked above in every build.
  GTEST_SKIP() << "plain build only: the GL driver's block is reported without a name to suppress it by";
#endif
  // The fixture's display is 1280 x 1024; the tablet's screen at scale 2 would be 2048 x 1536.
  auto tablet = std::make_shared<UIWindow>(CGRectMake(0, 0, 1024, 768));
  std::string why;
  host = WindowHost::create(*tablet, 2, "test", &why);
  ASSERT_TRUE(host) << why;
  EXPECT_EQ(host->scale(), 1);
  int x = -1, y = -1, w = 0, h = 0;
  SDL_GetWindowPosition(host->sdlWindow(), &x, &y);
  SDL_GetWindowSize(host->sdlWindow(), &w, &h);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_GE(x, 0);
  EXPECT_GE(y, 0);
  EXPECT_LE(x + w, 1280);
  EXPECT_LE(y + h, 1024);
  const Image frame = host->frame();
  EXPECT_EQ(frame.width, 1024);
  EXPECT_EQ(frame.height, 768);
  host.reset();
}

}  // namespace
