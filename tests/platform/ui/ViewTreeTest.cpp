#include <gtest/gtest.h>

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

class ViewTreeTest : public uitest::UiFixture {};

// Records the touches that reach it, in its own coordinates.
class Recorder : public UIView {
 public:
  using UIView::UIView;
  std::vector<std::string> seen;
  void touchesBegan(const std::vector<UITouch>& t, const UIEvent&) override { note("began", t); }
  void touchesMoved(const std::vector<UITouch>& t, const UIEvent&) override { note("moved", t); }
  void touchesEnded(const std::vector<UITouch>& t, const UIEvent&) override { note("ended", t); }

 private:
  void note(const char* what, const std::vector<UITouch>& t) {
    seen.push_back(std::string(what) + " " + std::to_string(static_cast<int>(t[0].location.x)) + "," +
                   std::to_string(static_cast<int>(t[0].location.y)) + " x" + std::to_string(t[0].tapCount));
  }
};

TEST_F(ViewTreeTest, HitTestingSkipsWhatCannotTakeATouch) {
  // A container at (10, 30) holding a child at (20, 20, 100, 50); the tap lands in the child.
  struct Case {
    const char* name;
    void (*change)(UIView& container, UIView& child);
    bool childHit;      // the child is found
    bool containerHit;  // else the container is
  };
  const Case cases[] = {
      {"plain", [](UIView&, UIView&) {}, true, false},
      {"hidden child", [](UIView&, UIView& c) { c.setHidden(true); }, false, true},
      {"child at alpha 0.009", [](UIView&, UIView& c) { c.setAlpha(0.009); }, false, true},
      {"child at alpha 0.01", [](UIView&, UIView& c) { c.setAlpha(0.01); }, true, false},
      {"child takes no touches", [](UIView&, UIView& c) { c.setUserInteractionEnabled(false); }, false, true},
      {"container takes no touches", [](UIView& p, UIView&) { p.setUserInteractionEnabled(false); }, false, false},
      {"hidden container", [](UIView& p, UIView&) { p.setHidden(true); }, false, false},
      // A child sticking out of its container cannot be touched outside the container's bounds.
      {"container too small", [](UIView& p, UIView&) { p.setFrame(CGRectMake(10, 30, 30, 30)); }, false, false},
  };
  for (const Case& c : cases) {
    auto container = add(std::make_shared<UIView>(CGRectMake(10, 30, 200, 200)));
    auto child = std::make_shared<UIView>(CGRectMake(20, 20, 100, 50));
    container->addSubview(child);
    c.change(*container, *child);
    UIView* hit = window->hitTest(CGPointMake(10 + 20 + 50, 30 + 20 + 25));
    if (c.childHit) EXPECT_EQ(hit, child.get()) << c.name;
    else if (c.containerHit) EXPECT_EQ(hit, container.get()) << c.name;
    else EXPECT_EQ(hit, window.get()) << c.name;
    container->removeFromSuperview();
  }
}

TEST_F(ViewTreeTest, ASlidingViewIsHitWhereItsModelFrameIs) {
  auto screenA = add(std::make_shared<UIView>(CGRectMake(0, 20, 320, 460)));
  auto screenB = add(std::make_shared<UIView>(CGRectMake(320, 20, 320, 460)));
  UIView::beginAnimations();
  UIView::setAnimationDuration(0.3);
  screenA->setFrame(CGRectMake(-320, 20, 320, 460));
  screenB->setFrame(CGRectMake(0, 20, 320, 460));
  UIView::commitAnimations();
  RunLoop::main().advance(0.15);
  ASSERT_TRUE(screenB->isAnimating());
  // Halfway both are drawn half in; the touch goes by the final frames.
  EXPECT_NEAR(screenB->presentationFrame().origin.x, 160, 1);
  EXPECT_EQ(window->hitTest(CGPointMake(100, 200)), screenB.get());
  EXPECT_EQ(window->hitTest(CGPointMake(300, 200)), screenB.get());
}

TEST_F(ViewTreeTest, AnimatedModelValuesAreFinalAtOnceAndDrawingArrivesOnTheClock) {
  auto v = add(std::make_shared<UIView>(CGRectMake(0, 0, 100, 100)));
  UIView::beginAnimations("fade");
  UIView::setAnimationDuration(0.2);
  v->setAlpha(0);
  v->setFrame(CGRectMake(50, 0, 100, 100));
  UIView::commitAnimations();
  EXPECT_EQ(v->alpha(), 0.0);
  EXPECT_EQ(v->frame().origin.x, 50);
  EXPECT_EQ(v->presentationAlpha(), 1.0);
  EXPECT_EQ(v->presentationFrame().origin.x, 0);
  RunLoop::main().advance(0.1);
  EXPECT_NEAR(v->presentationAlpha(), 0.5, 0.01);
  RunLoop::main().advance(0.11);
  EXPECT_FALSE(v->isAnimating());
  EXPECT_EQ(v->presentationFrame().origin.x, 50);
  // A change outside a block ends the animation where it is.
  UIView::beginAnimations();
  v->setAlpha(1);
  UIView::commitAnimations();
  v->setAlpha(0.25);
  EXPECT_FALSE(v->isAnimating());
  EXPECT_EQ(v->presentationAlpha(), 0.25);
}

TEST_F(ViewTreeTest, TouchesReachTheViewInItsCoordinatesAndClimbTheChainWhenNotTaken) {
  auto outer = add(std::make_shared<Recorder>(CGRectMake(10, 20, 300, 300)));
  auto inner = std::make_shared<UIView>(CGRectMake(5, 7, 100, 100));  // takes nothing itself
  outer->addSubview(inner);
  window->dispatchTouches(UITouchPhase::Began, {{0, CGPointMake(30, 40)}}, 2);
  window->dispatchTouches(UITouchPhase::Moved, {{0, CGPointMake(35, 41)}});
  window->dispatchTouches(UITouchPhase::Ended, {{0, CGPointMake(36, 42)}});
  EXPECT_EQ(outer->seen, (std::vector<std::string>{"began 20,20 x2", "moved 25,21 x2", "ended 26,22 x2"}));
  // A touch that began on a view stays with it when it moves off.
  outer->seen.clear();
  window->dispatchTouches(UITouchPhase::Began, {{1, CGPointMake(30, 40)}});
  window->dispatchTouches(UITouchPhase::Ended, {{1, CGPointMake(400, 400)}});
  EXPECT_EQ(outer->seen.back(), "ended 390,380 x1");
}

TEST_F(ViewTreeTest, HierarchyOrderTagsAndCoordinates) {
  auto root = add(std::make_shared<UIView>(CGRectMake(10, 10, 300, 300)));
  auto a = std::make_shared<UIView>(CGRectMake(0, 0, 10, 10));
  auto b = std::make_shared<UIView>(CGRectMake(20, 30, 10, 10));
  auto c = std::make_shared<UIView>(CGRectMake(1, 2, 5, 5));
  root->addSubview(a);
  root->addSubview(b);
  b->addSubview(c);
  c->setTag(7);
  root->bringSubviewToFront(a.get());
  EXPECT_EQ(root->subviews().front(), b);
  root->sendSubviewToBack(a.get());
  EXPECT_EQ(root->subviews().front(), a);
  EXPECT_EQ(root->viewWithTag(7), c.get());
  EXPECT_EQ(root->viewWithTag(8), nullptr);
  CGPoint p = c->convertPointToView(CGPointMake(0, 0), nullptr);
  EXPECT_EQ(p.x, 31);
  EXPECT_EQ(p.y, 42);
  EXPECT_EQ(a->convertPointFromView(CGPointMake(0, 0), c.get()).x, 21);
  // A scrolled superview (bounds origin) moves what it holds.
  root->setBounds(CGRectMake(0, 5, 300, 300));
  EXPECT_EQ(c->convertPointToView(CGPointMake(0, 0), nullptr).y, 37);
  // Moving a view to another superview takes it out of the first.
  a->addSubview(c);
  EXPECT_TRUE(b->subviews().empty());
  EXPECT_EQ(c->superview(), a.get());
  // Views dropped by their owners while in the tree stay alive through the tree.
  std::weak_ptr<UIView> weakB = b;
  b.reset();
  EXPECT_FALSE(weakB.expired());
  weakB.lock()->removeFromSuperview();
  EXPECT_TRUE(weakB.expired());
}

}  // namespace
