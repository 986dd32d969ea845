#include <gtest/gtest.h>

#include "platform/ui/UIButton.h"
#include "platform/ui/UISegmentedControl.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class ControlTest : public uitest::UiFixture {};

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
