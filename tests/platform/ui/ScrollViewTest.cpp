#include <gtest/gtest.h>

#include "platform/ui/UIApplication.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/URLOpener.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class ScrollViewTest : public uitest::UiFixture, public UIScrollViewDelegate {
 protected:
  void TearDown() override {
    UIApplication::sharedApplication().reset();
    URLOpener::resetOpened();
    UiFixture::TearDown();
  }
  void scrollViewDidEndDecelerating(UIScrollView& s) override { pages.push_back(static_cast<int>(s.contentOffset().x)); }
  UIView* viewForZoomingInScrollView(UIScrollView&) override { return zoomed.get(); }
  void drag(float x0, float x1, float y = 200) {
    window->dispatchTouches(UITouchPhase::Began, {{0, {x0, y}}});
    window->dispatchTouches(UITouchPhase::Moved, {{0, {(x0 + x1) / 2, y}}});
    window->dispatchTouches(UITouchPhase::Moved, {{0, {x1, y}}});
    window->dispatchTouches(UITouchPhase::Ended, {{0, {x1, y}}});
  }
  std::vector<int> pages;
  UIViewPtr zoomed;
};

TEST_F(ScrollViewTest, PagingSnapsToTheNearestPageWithinTheContent) {
  // Three pages of 320 across, as the photo viewer has.
  auto s = add(std::make_shared<UIScrollView>(CGRectMake(0, 20, 320, 400)));
  s->setContentSize(CGSizeMake(960, 400));
  s->setPagingEnabled(true);
  s->setDelegate(this);
  drag(300, 100);  // 200 points: more than half a page
  drag(300, 250);  // 50 points: springs back
  drag(20, 300);   // back to the first page
  drag(300, 10);
  drag(300, 10);
  drag(300, 10);   // past the last page: stays on it
  EXPECT_EQ(pages, (std::vector<int>{320, 320, 0, 320, 640, 640}));
}

TEST_F(ScrollViewTest, APageThatCannotScrollSidewaysHandsTheSwipeToThePagingViewAroundIt) {
  // Pages that are scroll views of their own (zoomable photos), as the photo viewer has.
  auto s = add(std::make_shared<UIScrollView>(CGRectMake(0, 20, 320, 400)));
  s->setContentSize(CGSizeMake(960, 400));
  s->setPagingEnabled(true);
  s->setDelegate(this);
  std::vector<std::shared_ptr<UIScrollView>> inner;
  for (int k = 0; k < 3; ++k) {
    inner.push_back(std::make_shared<UIScrollView>(CGRectMake(320.0f * k, 0, 320, 400)));
    inner.back()->setContentSize(CGSizeMake(320, 800));  // taller than the page: it scrolls only up and down
    s->addSubview(inner.back());
  }
  drag(300, 100);  // sideways: the next page
  drag(300, 100);
  EXPECT_EQ(pages, (std::vector<int>{320, 640}));
  // Up and down stays with the page.
  window->dispatchTouches(UITouchPhase::Began, {{0, {160, 300}}});
  window->dispatchTouches(UITouchPhase::Moved, {{0, {160, 200}}});
  window->dispatchTouches(UITouchPhase::Ended, {{0, {160, 200}}});
  EXPECT_EQ(inner[2]->contentOffset().y, 100);
  EXPECT_EQ(s->contentOffset().x, 640);
  // A page whose content is wider scrolls itself until its edge.
  inner[2]->setContentSize(CGSizeMake(480, 800));
  drag(50, 280);
  EXPECT_EQ(inner[2]->contentOffset().x, 0);
  EXPECT_EQ(s->contentOffset().x, 320) << "at its left edge the page hands a swipe to the right on";
  inner[1]->setContentSize(CGSizeMake(480, 400));
  drag(250, 150);
  EXPECT_EQ(inner[1]->contentOffset().x, 100);
  EXPECT_EQ(s->contentOffset().x, 320);
}

TEST_F(ScrollViewTest, TwoFingersZoomTheDelegatesViewWithinItsScales) {
  auto s = add(std::make_shared<UIScrollView>(CGRectMake(0, 20, 320, 400)));
  zoomed = std::make_shared<UIView>(CGRectMake(0, 0, 320, 400));
  s->addSubview(zoomed);
  s->setDelegate(this);
  s->setMinimumZoomScale(1);
  s->setMaximumZoomScale(3);
  window->dispatchTouches(UITouchPhase::Began, {{0, {140, 200}}, {1, {180, 200}}});
  window->dispatchTouches(UITouchPhase::Moved, {{0, {120, 200}}, {1, {200, 200}}});  // twice as far apart
  EXPECT_DOUBLE_EQ(s->zoomScale(), 2);
  EXPECT_EQ(zoomed->frame().size.width, 640);
  EXPECT_EQ(s->contentSize().height, 800);
  window->dispatchTouches(UITouchPhase::Moved, {{0, {0, 200}}, {1, {320, 200}}});  // 8 times: held at 3
  EXPECT_DOUBLE_EQ(s->zoomScale(), 3);
  window->dispatchTouches(UITouchPhase::Ended, {{0, {0, 200}}, {1, {320, 200}}});
}

TEST_F(ScrollViewTest, TheStatusBarScrollsTheOneViewThatScrollsToTopAndLinksAreChecked) {
  auto a = add(std::make_shared<UIScrollView>(CGRectMake(0, 20, 320, 200)));
  auto b = add(std::make_shared<UIScrollView>(CGRectMake(0, 220, 320, 200)));
  for (auto& s : {a, b}) {
    s->setContentSize(CGSizeMake(320, 1000));
    s->setContentOffset(CGPointMake(0, 300));
  }
  EXPECT_FALSE(UIApplication::sharedApplication().statusBarTap());  // two candidates: neither moves
  EXPECT_EQ(a->contentOffset().y, 300);
  b->setScrollsToTop(false);
  EXPECT_TRUE(UIApplication::sharedApplication().statusBarTap());
  EXPECT_EQ(a->contentOffset().y, 0);
  EXPECT_EQ(b->contentOffset().y, 300);
  // Links: the known schemes pass (recorded, no handler started headless); others are refused.
  auto& app = UIApplication::sharedApplication();
  EXPECT_TRUE(app.openURL("tel://88001234567"));
  EXPECT_FALSE(app.openURL("http://example.ru/\nrm -rf"));
  EXPECT_FALSE(app.openURL("file:///etc/passwd"));
  EXPECT_EQ(app.platformLog(), std::vector<std::string>{"open tel://88001234567"});
  app.setNetworkActivityIndicatorVisible(true);
  EXPECT_EQ(app.platformLog().back(), "network on");
}

}  // namespace
