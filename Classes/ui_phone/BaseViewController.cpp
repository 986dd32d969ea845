/*
 * Keeps a screen's registered sub-views and switches between them. AddView stores each sub-view,
 * puts it at the origin and blocks its touches. ShowSubview records the previous and current view,
 * lets ArrangeForSwitch set every frame and attach just those two, then can slide them.
 */
#include "ui_phone/BaseViewController.h"

using platform::CGRectMake;
using platform::UIView;
using platform::UIViewPtr;

BaseViewController::BaseViewController() = default;
BaseViewController::~BaseViewController() = default;

UIViewPtr BaseViewController::AddView(const UIViewPtr& view) {
  // A null view is returned as it is and is not registered.
  if (!view) return view;
  views.push_back(view);
  auto size = view->frame().size;
  view->setFrame(CGRectMake(0, 0, size.width, size.height));
  view->setUserInteractionEnabled(false);
  return view;
}

void BaseViewController::ArrangeForSwitch(UIView& parent, const std::vector<UIView*>& all, UIView* shown,
                                          UIView* previous) {
  for (UIView* v : all) {
    if (!v) continue;
    auto size = v->bounds().size;
    // Every view but the shown one is placed at x 320, one slide width to the right.
    v->setFrame(CGRectMake(v == shown ? 0 : kSlideWidth, 0, size.width, size.height));
    v->setUserInteractionEnabled(v == shown);
    bool inTree = v->superview() == &parent;
    // The previous view stays attached so that it can still be seen during the slide. Any other
    // view in the tree is removed.
    if (inTree && v != shown && v != previous) {
      v->removeFromSuperview();
    } else if (!inTree && (v == shown || v == previous)) {
      parent.addSubview(v->shared_from_this());
    }
  }
}

void BaseViewController::ShowSubview(const UIViewPtr& view, bool animated, bool forward) {
  // Switching to the view already shown changes nothing, not even prevView.
  if (view == currentView) return;
  prevView = currentView;
  currentView = view;
  std::vector<UIView*> all;
  for (const auto& v : views) all.push_back(v.get());
  ArrangeForSwitch(*this->view(), all, view.get(), prevView.get());
  // When nothing is animated, or there is no view on one side, the frames ArrangeForSwitch set are
  // final.
  if (!animated || !view || !prevView) return;
  // The new view starts beside the old one before the block, so that it visibly slides in.
  auto place = [](UIView& v, float x) {
    auto f = v.frame();
    v.setFrame(CGRectMake(x, f.origin.y, f.size.width, f.size.height));
  };
  place(*prevView, 0);
  // Going forward, the new view starts at x 320 and the old one ends at -320. Going back, the new
  // view starts at -320 and the old one ends at +320.
  place(*view, forward ? kSlideWidth : -kSlideWidth);
  UIView::beginAnimations();
  UIView::setAnimationDuration(kSlideSeconds);
  place(*prevView, forward ? -kSlideWidth : kSlideWidth);
  place(*view, 0);
  UIView::commitAnimations();
}
