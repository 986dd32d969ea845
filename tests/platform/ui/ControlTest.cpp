#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UISegmentedControl.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class ControlTest : public uitest::UiFixture {};

// The spoke drawn darkest of a grey spinner of side 40 at (100, 100) over white: the bright one.
int darkestSpoke(const Image& f) {
  int best = -1, darkest = 256;
  for (int i = 0; i < UIActivityIndicatorView::kSpokes; ++i) {
    const double a = i * M_PI / 6;
    const int r = uitest::at(f, static_cast<int>(std::lround(120 + std::cos(a) * 14)),
                             static_cast<int>(std::lround(120 + std::sin(a) * 14))).r;
    if (r < darkest) darkest = r, best = i;
  }
  return best;
}

TEST_F(ControlTest, ASpinnerTurnsOneSpokeATwelfthOfASecondOnTheClock) {
  auto back = add(std::make_shared<UIView>(CGRectMake(0, 0, 320, 480)));
  back->setBackgroundColor(UIColor::whiteColor());
  auto spinner = std::make_shared<UIActivityIndicatorView>(CGRectMake(100, 100, 40, 40), UIActivityIndicatorViewStyleGray);
  back->addSubview(spinner);
  RunLoop& loop = RunLoop::main();
  const size_t timers = loop.pendingTimers();
  spinner->startAnimating();
  EXPECT_EQ(loop.pendingTimers(), timers + 1);
  if (frame().empty()) GTEST_SKIP() << "no GL";
  int shown = darkestSpoke(frame());
  EXPECT_EQ(shown, spinner->brightSpoke());
  // Frames a twelfth of a second apart, taken between the beats: the bright spoke a place further
  // each time, round once a second; between two beats nothing is drawn again.
  loop.advance(0.5 / 12);
  uint64_t drawn = spinner->displayGeneration();
  for (int k = 1; k <= 13; ++k) {
    SCOPED_TRACE(k);
    loop.advance(0.02);
    EXPECT_EQ(spinner->displayGeneration(), drawn);
    loop.advance(1.0 / 12 - 0.02);
    EXPECT_NE(spinner->displayGeneration(), drawn);
    drawn = spinner->displayGeneration();
    const int now = darkestSpoke(frame());
    EXPECT_EQ(now, (shown + 1) % 12);
    EXPECT_EQ(now, spinner->brightSpoke());
    shown = now;
  }
  // Stopped, it hides and leaves no timer behind; started again, it goes on from the spoke it shows.
  spinner->stopAnimating();
  EXPECT_TRUE(spinner->isHidden());
  EXPECT_EQ(loop.pendingTimers(), timers);
  loop.advance(1);
  spinner->startAnimating();
  EXPECT_EQ(spinner->brightSpoke(), shown);
  loop.advance(1.5 / 12);
  EXPECT_EQ(spinner->brightSpoke(), (shown + 1) % 12);
}

TEST_F(ControlTest, OnlyTurningSpinnersCostATimerAndOnlyThoseOnScreenAreDrawnAgain) {
  RunLoop& loop = RunLoop::main();
  const size_t timers = loop.pendingTimers();
  auto screen = add(std::make_shared<UIView>(CGRectMake(0, 0, 320, 480)));
  auto hiddenPanel = std::make_shared<UIView>(CGRectMake(0, 0, 320, 100));
  hiddenPanel->setHidden(true);
  auto fadedPanel = std::make_shared<UIView>(CGRectMake(0, 100, 320, 100));
  fadedPanel->setAlpha(0);
  auto clip = std::make_shared<UIView>(CGRectMake(0, 200, 100, 100));
  clip->setClipsToBounds(true);
  auto offScreen = std::make_shared<UIView>(CGRectMake(320, 0, 320, 480));  // slid out to the right
  for (const auto& v : {hiddenPanel, fadedPanel, clip, offScreen}) screen->addSubview(v);
  struct Case {
    const char* where;
    UIView* parent;  // null: in no window
    CGRect frame;
    bool drawn;
  } cases[] = {
      {"on screen", screen.get(), CGRectMake(10, 10, 20, 20), true},
      {"in no window", nullptr, CGRectMake(10, 10, 20, 20), false},
      {"under a hidden panel", hiddenPanel.get(), CGRectMake(10, 10, 20, 20), false},
      {"under a faded-out panel", fadedPanel.get(), CGRectMake(10, 10, 20, 20), false},
      {"cut away by a clipping parent", clip.get(), CGRectMake(150, 10, 20, 20), false},
      {"partly cut by a clipping parent", clip.get(), CGRectMake(90, 10, 20, 20), true},
      {"on a panel beside the screen", offScreen.get(), CGRectMake(10, 10, 20, 20), false},
  };
  std::vector<std::shared_ptr<UIActivityIndicatorView>> spinners;
  for (const Case& c : cases) {
    spinners.push_back(std::make_shared<UIActivityIndicatorView>(c.frame, UIActivityIndicatorViewStyleGray));
    if (c.parent) c.parent->addSubview(spinners.back());
  }
  EXPECT_EQ(loop.pendingTimers(), timers) << "a stopped spinner schedules nothing";
  for (const auto& s : spinners) s->startAnimating();
  EXPECT_EQ(loop.pendingTimers(), timers + 1) << "turning spinners share one beat";
  std::vector<uint64_t> before;
  for (const auto& s : spinners) before.push_back(s->displayGeneration());
  loop.advance(0.52);
  for (size_t i = 0; i < spinners.size(); ++i) {
    SCOPED_TRACE(cases[i].where);
    EXPECT_EQ(spinners[i]->displayGeneration() != before[i], cases[i].drawn);
    EXPECT_EQ(spinners[i]->brightSpoke(), (11 + 6) % 12) << "each keeps its place in the turn";
  }
  // Shown again, it is drawn at the next beat with the spoke the clock says.
  hiddenPanel->setHidden(false);
  const uint64_t hiddenBefore = spinners[2]->displayGeneration();
  loop.advance(1.0 / 12);
  EXPECT_NE(spinners[2]->displayGeneration(), hiddenBefore);
  // The beat ends with the last turning spinner, stopped or gone.
  spinners[0]->stopAnimating();
  EXPECT_EQ(loop.pendingTimers(), timers + 1);
  for (size_t i = 1; i < spinners.size(); ++i) spinners[i]->removeFromSuperview();
  spinners.erase(spinners.begin() + 1, spinners.end());
  EXPECT_EQ(loop.pendingTimers(), timers);
}

// A spinner whose page leaves the screen keeps turning (its load may still end) but asks for no beat,
// so a process at rest sleeps; back on screen, the next pass turns it to the spoke the clock says and
// the beat goes on.
TEST_F(ControlTest, ASpinnerOffTheScreenCostsNoTimerAndTurnsOnWhenBack) {
  RunLoop& loop = RunLoop::main();
  const size_t timers = loop.pendingTimers();
  auto page = add(std::make_shared<UIView>(CGRectMake(0, 0, 320, 480)));
  auto spinner = std::make_shared<UIActivityIndicatorView>(CGRectMake(150, 200, 20, 20), UIActivityIndicatorViewStyleGray);
  page->addSubview(spinner);
  const double started = loop.now();
  spinner->startAnimating();
  ASSERT_EQ(loop.pendingTimers(), timers + 1);
  auto clockSpoke = [&] { return static_cast<int>((11 + std::lround((loop.now() - started) * 12)) % 12); };
  const struct {
    const char* how;
    std::function<void()> leave, back;
  } cases[] = {
      {"its page hidden", [&] { page->setHidden(true); }, [&] { page->setHidden(false); }},
      {"its page faded out", [&] { page->setAlpha(0); }, [&] { page->setAlpha(1); }},
      {"its page slid off", [&] { page->setFrame(CGRectMake(-320, 0, 320, 480)); }, [&] { page->setFrame(CGRectMake(0, 0, 320, 480)); }},
      {"its page out of the window", [&] { page->removeFromSuperview(); }, [&] { window->addSubview(page); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    c.leave();
    loop.advance(0.2);
    EXPECT_EQ(loop.pendingTimers(), timers) << "a beat for a spinner nobody sees";
    const int kept = spinner->brightSpoke();
    const uint64_t drawn = spinner->displayGeneration();
    loop.advance(0.5);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->brightSpoke(), kept);
    EXPECT_EQ(spinner->displayGeneration(), drawn);

    c.back();
    loop.advance(0);
    EXPECT_EQ(loop.pendingTimers(), timers + 1);
    EXPECT_EQ(spinner->brightSpoke(), clockSpoke());
    EXPECT_NE(spinner->displayGeneration(), drawn) << "drawn at the spoke it turned to";
    loop.advance(1.0 / 12);
    EXPECT_EQ(spinner->brightSpoke(), clockSpoke());
  }
  spinner->stopAnimating();
  EXPECT_EQ(loop.pendingTimers(), timers);
}

TEST_F(ControlTest, ATapInsideSendsTouchUpInsideAndOutsideDoesNot) {
  auto b = add(std::make_shared<UIButton>(CGRectMake(10, 30, 100, 40)));
  std::vector<std::string> got;
  b->addTarget(this, [&](UIControl*) { got.push_back("up-inside"); }, UIControlEventTouchUpInside);
  b->addTarget(this, [&](UIControl*) { got.push_back("up-outside"); }, UIControlEventTouchUpOutside);
  window->tap(CGPointMake(50, 50));
  window->dispatchTouches(UITouchPhase::Began, {{0, CGPointMake(50, 50)}});
  EXPECT_TRUE(b->isHighlighted());
  window->dispatchTouches(UITouchPhase::Ended, {{0, CGPointMake(200, 300)}});
  EXPECT_FALSE(b->isHighlighted());
  b->setEnabled(false);
  window->tap(CGPointMake(50, 50));  // a disabled button swallows the tap
  EXPECT_EQ(got, (std::vector<std::string>{"up-inside", "up-outside"}));
}

TEST_F(ControlTest, SendingIsReentrantAndSurvivesTargetsChangingUnderIt) {
  auto seg = add(std::make_shared<UISegmentedControl>(std::vector<std::string>{"a", "b", "c"},
                                                      CGRectMake(0, 20, 300, 30)));
  std::vector<int> order;
  int depth = 0;
  // The handler snaps back to segment 0 from inside its own event, as mode switches do.
  seg->addTarget(this, [&](UIControl* s) {
    auto* sc = static_cast<UISegmentedControl*>(s);
    order.push_back(sc->selectedSegmentIndex());
    if (sc->selectedSegmentIndex() != 0 && ++depth < 5) {
      sc->setSelectedSegmentIndex(0);
      sc->sendActionsForControlEvents(UIControlEventValueChanged);
    }
  }, UIControlEventValueChanged);
  // A second target removes every target while the first sending walks the list.
  int later = 0;
  seg->addTarget(&later, [&](UIControl* s) {
    ++later;
    static_cast<UIControl*>(s)->removeTarget(nullptr);
  }, UIControlEventValueChanged);
  window->tap(CGPointMake(250, 35));
  EXPECT_EQ(order, (std::vector<int>{2, 0}));
  EXPECT_EQ(seg->selectedSegmentIndex(), 0);
  EXPECT_EQ(later, 2);  // once in the inner sending, once in the outer one (its copy of the list)
  EXPECT_FALSE(seg->hasTargets(UIControlEventValueChanged));
}

TEST_F(ControlTest, PlatformSegmentsSendOnlyOnAChangeByTouch) {
  auto seg = add(std::make_shared<UISegmentedControl>(std::vector<std::string>{"Избранное", "Последние"},
                                                      CGRectMake(0, 20, 200, 30)));
  int sent = 0;
  seg->addTarget(this, [&](UIControl*) { ++sent; }, UIControlEventValueChanged);
  seg->setSelectedSegmentIndex(0);  // from code: nothing
  window->tap(CGPointMake(50, 30));  // already selected: nothing
  window->tap(CGPointMake(150, 30));
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(seg->selectedSegmentIndex(), 1);
  seg->setSelectedSegmentIndex(5);
  EXPECT_EQ(seg->selectedSegmentIndex(), -1);
}

TEST_F(ControlTest, ButtonStatesFallBackToNormalAndTitlesRoundTrip) {
  auto b = std::make_shared<UIButton>(CGRectMake(0, 0, 100, 40));
  b->setTitle("  Отмена");
  b->setTitle("Выбрано", UIControlStateSelected);
  b->setTitleColor(UIColor::redColor(), UIControlStateHighlighted);
  EXPECT_EQ(b->currentTitle(), "  Отмена");
  EXPECT_EQ(b->titleForState(UIControlStateHighlighted), "  Отмена");
  b->setSelected(true);
  EXPECT_EQ(b->currentTitle(), "Выбрано");
  EXPECT_EQ(b->titleLabel()->text(), "Выбрано");
  b->setHighlighted(true);  // selected and highlighted: the selected title, the highlighted colour
  EXPECT_EQ(b->currentTitle(), "Выбрано");
  EXPECT_EQ(b->titleLabel()->textColor(), UIColor::redColor());
  b->setSelected(false);
  b->setHighlighted(false);
  EXPECT_EQ(b->currentTitle(), "  Отмена");
  EXPECT_EQ(b->titleLabel()->textColor(), UIColor::whiteColor());
}

}  // namespace
