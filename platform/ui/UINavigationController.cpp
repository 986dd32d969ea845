/*
 * Keeps a stack of unowned controllers in step with its navigation bar: each push adds a bar item
 * titled from the controller, and each pop removes one. showTop places the top controller's view
 * under the bar, filling the rest of the container. View work waits until the container exists;
 * loadView builds it and then shows the top controller.
 */
#include "platform/ui/UINavigationController.h"

#include "platform/ui/UIScreen.h"

namespace platform {

UINavigationController::UINavigationController(UIViewController* root) {
  bar_ = std::make_shared<UINavigationBar>(CGRectMake(0, 0, UIScreen::applicationFrame().size.width, 44));
  // A null root leaves the stack empty.
  if (root) pushViewController(root, false);
}

UINavigationController::~UINavigationController() {
  // Only controllers that still point at this controller are cleared, since another may have taken
  // one.
  for (auto* c : stack_)
    if (c->navigationController() == this) c->setNavigationController(nullptr);
}

void UINavigationController::loadView() {
  auto v = std::make_shared<UIView>(UIScreen::applicationFrame());
  v->addSubview(bar_);
  setView(v);
  showTop();
}

void UINavigationController::pushViewController(UIViewController* c, bool) {
  if (!c) return;
  if (!stack_.empty() && stack_.back()->isViewLoaded()) stack_.back()->view()->removeFromSuperview();
  stack_.push_back(c);
  c->setNavigationController(this);
  auto item = std::make_shared<UINavigationItem>(c->title());
  bar_->pushNavigationItem(item);
  if (isViewLoaded()) showTop();
}

UIViewController* UINavigationController::popViewControllerAnimated(bool) {
  // The root is never popped; with one controller or none, this returns null.
  if (stack_.size() <= 1) return nullptr;
  UIViewController* c = stack_.back();
  if (c->isViewLoaded()) c->view()->removeFromSuperview();
  stack_.pop_back();
  bar_->popNavigationItem();
  c->setNavigationController(nullptr);
  if (isViewLoaded()) showTop();
  return c;
}

void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
  barHidden_ = hidden;
  bar_->setHidden(hidden);
  if (isViewLoaded()) showTop();
}

void UINavigationController::showTop() {
  UIViewController* top = topViewController();
  if (!top) return;
  UIView* container = view();
  // With the bar shown, content starts below it: a 44-point bar in a 460-point container gives a
  // content frame 416 high at y 44.
  float y = barHidden_ ? 0 : bar_->frame().size.height;
  CGSize s = container->bounds().size;
  top->view()->setFrame(CGRectMake(0, y, s.width, s.height - y));
  // The view is inserted below the bar so that the bar stays on top.
  container->insertSubviewBelow(top->viewPtr(), bar_.get());
}

}  // namespace platform
