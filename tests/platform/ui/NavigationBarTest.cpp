/*
 * Checks that a bar button item's view is a subview of the bar only while the navigation item
 * holds it. After each change the test calls itemsChanged and then layoutAll before it reads
 * superview.
 */
#include <gtest/gtest.h>

#include "platform/ui/UINavigationBar.h"
#include "support/UiFixture.h"

using namespace platform;

using NavigationBarTest = uitest::UiFixture;

// An item's own view shows while the item is on the bar and goes with it.
TEST_F(NavigationBarTest, AnItemsOwnViewLeavesTheBarWithTheItem) {
  auto bar = add(std::make_shared<UINavigationBar>(CGRectMake(0, 20, 320, 44)));
  auto item = std::make_shared<UINavigationItem>("Заголовок");
  bar->pushNavigationItem(item);
  auto back = std::make_shared<UIButton>(CGRectMake(0, 0, 70, 30));
  auto other = std::make_shared<UIButton>(CGRectMake(0, 0, 60, 30));
  item->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(back));
  bar->itemsChanged();
  window->layoutAll();
  EXPECT_EQ(back->superview(), bar.get());

  item->setLeftBarButtonItem(nullptr);
  bar->itemsChanged();
  window->layoutAll();
  EXPECT_EQ(back->superview(), nullptr);

  item->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(other));
  item->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(back));
  bar->itemsChanged();
  window->layoutAll();
  EXPECT_EQ(back->superview(), bar.get());
  EXPECT_EQ(other->superview(), bar.get());
  // A right item sits 5 points in from the bar's right edge, so 320 − 5 − 60 = 255 for the 60-wide
  // button.
  EXPECT_EQ(other->frame().origin.x, 320 - 5 - 60);
}
