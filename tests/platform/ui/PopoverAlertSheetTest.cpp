/*
 * SetUp switches the screen to the tablet kind and replaces the window so popovers, alerts and
 * form sheets are laid out for that screen. PopoverLog and AlertLog record each delegate call as a
 * string that includes the title, so a test can compare exact call sequences. The tests show these
 * views, send taps through the window, and check what the delegates heard and whether buttons
 * underneath were pressed. Alert dismissal reaches the delegate only after a run-loop pass.
 */
#include <gtest/gtest.h>

#include "platform/ui/AlertBoxView.h"
#include "platform/ui/AlertLayer.h"
#include "platform/ui/PopoverView.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIViewController.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class PopoverAlertSheetTest : public uitest::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    UIScreen::setDevice(DeviceKind::Tablet);
    // A new window is made after setDevice so its size follows the tablet bounds.
    window = std::make_shared<UIWindow>(UIScreen::bounds());
    window->makeKeyAndVisible();
  }
};

struct PopoverLog : UIPopoverControllerDelegate {
  std::vector<std::string> log;
  void popoverControllerDidDismissPopover(UIPopoverController& p) override {
    // The content controller's title tells apart the two popovers that share this delegate.
    log.push_back("dismissed " + p.contentViewController()->title());
  }
};

TEST_F(PopoverAlertSheetTest, PopoverDelegateHearsOnlyOfATapOutsideAndTwoCanBeUp) {
  PopoverLog d;
  UIViewController bookmarksContent, cardContent;
  bookmarksContent.setTitle("bookmarks");
  cardContent.setTitle("card");
  auto cardButton = std::make_shared<UIButton>(CGRectMake(10, 10, 100, 40));
  int pressed = 0;
  cardButton->addTarget(this, [&](UIControl*) { ++pressed; }, UIControlEventTouchUpInside);
  cardContent.view()->addSubview(cardButton);
  UIPopoverController bookmarks(&bookmarksContent), card(&cardContent);
  bookmarks.setDelegate(&d);
  card.setDelegate(&d);
  bookmarks.setPopoverContentSize(CGSizeMake(320, 400));
  card.setPopoverContentSize(CGSizeMake(320, 300));
  // Anchored under a bar button: the arrow points up; beside a list row: the arrow points left.
  bookmarks.presentPopoverFromRect(CGRectMake(900, 0, 50, 44), window.get(), UIPopoverArrowDirectionAny, true);
  card.presentPopoverFromRect(CGRectMake(0, 300, 320, 44), window.get(), UIPopoverArrowDirectionLeft, true);
  // Anchored at the top edge with Any allowed, the popover opens downward, so its arrow points up.
  // The card popover was allowed Left only.
  EXPECT_EQ(bookmarks.arrowDirection(), UIPopoverArrowDirectionUp);
  EXPECT_EQ(card.arrowDirection(), UIPopoverArrowDirectionLeft);
  EXPECT_TRUE(bookmarks.isPopoverVisible() && card.isPopoverVisible());
  // The card opens to the right of its anchor, which is 320 wide, so its x is at least 320.
  EXPECT_GE(card.popoverView()->frame().origin.x, 320);
  // A tap inside the top popover reaches its content.
  CGRect b = cardButton->convertRectToView(cardButton->bounds(), nullptr);
  window->tap(CGPointMake(CGRectGetMidX(b), CGRectGetMidY(b)));
  EXPECT_EQ(pressed, 1);
  EXPECT_TRUE(d.log.empty());
  // The program takes the bookmarks popover away: the delegate hears nothing.
  bookmarks.dismissPopoverAnimated(true);
  EXPECT_FALSE(bookmarks.isPopoverVisible());
  // Taking a popover away in code does not call popoverControllerDidDismissPopover.
  EXPECT_TRUE(d.log.empty());
  // A tap outside dismisses the top one and tells its delegate; nothing under it is touched.
  auto under = add(std::make_shared<UIButton>(CGRectMake(800, 600, 100, 100)));
  int underPressed = 0;
  under->addTarget(this, [&](UIControl*) { ++underPressed; }, UIControlEventTouchUpInside);
  // This point lies outside the card popover. The tap is used up by dismissing it, so the button
  // under it is not pressed.
  window->tap(CGPointMake(850, 650));
  EXPECT_EQ(d.log, std::vector<std::string>{"dismissed card"});
  EXPECT_EQ(underPressed, 0);
  EXPECT_FALSE(card.isPopoverVisible());
  // With no popover up, the same point now reaches the button.
  window->tap(CGPointMake(850, 650));
  EXPECT_EQ(underPressed, 1);
}

struct AlertLog : AlertViewDelegate {
  std::vector<std::string> log;
  void alertViewClickedButtonAtIndex(AlertView& a, int i) override {
    log.push_back("clicked " + a.title() + " " + std::to_string(i));
  }
  void alertViewDidDismissWithButtonIndex(AlertView& a, int i) override {
    log.push_back("dismissed " + a.title() + " " + std::to_string(i));
  }
};

TEST_F(PopoverAlertSheetTest, AlertsStackAndOnlyTheUsersTapIsAClick) {
  AlertLog d;
  auto first = AlertView::create("Номер", "8 800", &d, {"Отмена", "Позвонить", "В контакты", "Копировать"});
  auto second = AlertView::create("VelKor", "Закладка обновлена.", &d, {"OK"});
  first->show();
  second->show();
  window->layoutAll();
  AlertBoxView* top = window->alertLayer()->topBox();
  // Alerts stack, so the one shown last is on top.
  ASSERT_EQ(top->alert(), second);
  // Four buttons stand one under another.
  window->alertLayer()->sync();
  // The user's tap on the top alert's button: clicked at once, dismissed on a later pass.
  CGRect ok = top->buttonRects()[0];
  // buttonRects are in the box's own coordinates, so the box origin is added to get a window
  // point.
  window->tap(CGPointMake(top->frame().origin.x + CGRectGetMidX(ok), top->frame().origin.y + CGRectGetMidY(ok)));
  EXPECT_EQ(d.log, std::vector<std::string>{"clicked VelKor 0"});
  // The click is reported during the tap, and didDismiss comes only after this run-loop pass.
  RunLoop::main().runOnce(0);
  EXPECT_EQ(d.log.back(), "dismissed VelKor 0");
  window->layoutAll();
  top = window->alertLayer()->topBox();
  ASSERT_EQ(top->alert(), first);
  ASSERT_EQ(top->buttonRects().size(), 4u);
  // The fourth button is lower than the third, so the four buttons are stacked in a column.
  EXPECT_GT(top->buttonRects()[3].origin.y, top->buttonRects()[2].origin.y);
  // Dismissed by code: didDismiss only.
  first->dismissWithClickedButtonIndex(2, true);
  RunLoop::main().runOnce(0);
  EXPECT_EQ(d.log, (std::vector<std::string>{"clicked VelKor 0", "dismissed VelKor 0", "dismissed Номер 2"}));
  window->layoutAll();
  EXPECT_EQ(window->alertLayer()->topBox(), nullptr);
}

TEST_F(PopoverAlertSheetTest, AFormSheetIsCentredAndTakesTheTouchesUnderIt) {
  auto under = add(std::make_shared<UIButton>(CGRectMake(0, 20, 200, 200)));
  int pressed = 0;
  under->addTarget(this, [&](UIControl*) { ++pressed; }, UIControlEventTouchUpInside);
  UIViewController root, sheet;
  sheet.setModalPresentationStyle(UIModalPresentationFormSheet);
  root.presentModalViewController(&sheet, true);
  EXPECT_EQ(root.modalViewController(), &sheet);
  CGRect f = sheet.view()->convertRectToView(sheet.view()->bounds(), nullptr);
  // Centred: 242 + 540 + 242 = 1024 across and 74 + 620 + 74 = 768 down.
  EXPECT_EQ(f, CGRectMake(242, 74, 540, 620));
  // This point is outside the sheet but on the button, and the tap is still kept from the button.
  window->tap(CGPointMake(50, 50));
  EXPECT_EQ(pressed, 0);
  sheet.dismissModalViewControllerAnimated(true);
  EXPECT_EQ(root.modalViewController(), nullptr);
  // Dismissal takes the sheet's view out of the hierarchy, so the next tap reaches the button.
  EXPECT_EQ(sheet.view()->superview(), nullptr);
  window->tap(CGPointMake(50, 50));
  EXPECT_EQ(pressed, 1);
}

}  // namespace
