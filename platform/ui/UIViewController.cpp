/*
 * Loads a controller's view on first use, links it to the controller it presents and back, and
 * passes on the touches its view leaves unhandled. viewPtr is the one place a view is loaded: it
 * runs loadView, falls back to a plain application-frame view if loadView set none, then calls
 * viewDidLoad. presentModalViewController and dismissModalViewControllerAnimated keep modal_ and
 * parent_ set as a pair and ask the key window to show or remove the sheet. A dismissal unwinds a
 * chain of presented controllers from the deepest one up.
 */
#include "platform/ui/UIViewController.h"

#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"

namespace platform {

UIViewController::UIViewController() = default;

// Both links are cleared so neither side keeps a pointer to this controller: what it presented is
// dismissed, and if its presenter still shows it, the presenter dismisses it.
UIViewController::~UIViewController() {
  if (modal_) dismissModalViewControllerAnimated(false);
  if (parent_ && parent_->modal_ == this) parent_->dismissModalViewControllerAnimated(false);
  // The view is detached only while it still names this controller, so a view since given to
  // another controller keeps that one.
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
}

UIView* UIViewController::view() { return viewPtr().get(); }

// view() goes through here, so asking for the view by either call loads it if needed.
const UIViewPtr& UIViewController::viewPtr() {
  if (!view_) {
    loadView();
    // Covers an override of loadView that never called setView, so viewDidLoad always runs with a
    // view in place.
    if (!view_) setView(std::make_shared<UIView>(UIScreen::applicationFrame()));
    viewDidLoad();
  }
  return view_;
}

void UIViewController::setView(UIViewPtr view) {
  // Same rule as the destructor: the old view is unlinked only if it still points back here.
  if (view_ && view_->viewController() == this) view_->setViewController(nullptr);
  view_ = std::move(view);
  if (view_) view_->setViewController(this);
}

void UIViewController::loadView() { setView(std::make_shared<UIView>(UIScreen::applicationFrame())); }

void UIViewController::presentModalViewController(UIViewController* controller, bool) {
  // A null controller, or the one already shown, changes nothing; any other replaces the current
  // modal, which is dismissed first.
  if (!controller || modal_ == controller) return;
  if (modal_) dismissModalViewControllerAnimated(false);
  modal_ = controller;
  // parent_ lets a dismissal asked of the presented controller find its way back to this one.
  controller->parent_ = this;
  UIWindow* w = UIWindow::keyWindow();
  // With no key window the links are still set, but nothing is put on screen.
  if (w) w->presentSheet(controller);
}

void UIViewController::dismissModalViewControllerAnimated(bool) {
  // Asked of the presented controller, it goes to the one that presented it.
  if (!modal_ && parent_ && parent_->modal_ == this) {
    parent_->dismissModalViewControllerAnimated(false);
    return;
  }
  if (!modal_) return;
  UIViewController* m = modal_;
  // Deepest first: if A presents B and B presents C, A's dismissal has B dismiss C (C's sheet
  // goes), then B's own sheet is removed.
  if (m->modal_) m->dismissModalViewControllerAnimated(false);
  modal_ = nullptr;
  m->parent_ = nullptr;
  if (UIWindow* w = UIWindow::keyWindow()) w->dismissSheet(m);
}

// Converts each touch's current and previous locations from the view's coordinates into its
// superview's. Without a view or a superview the touches come back unchanged.
std::vector<UITouch> UIViewController::forSuperview(const std::vector<UITouch>& touches) const {
  std::vector<UITouch> out = touches;
  if (!view_ || !view_->superview()) return out;
  for (auto& t : out) {
    t.location = view_->convertPointToView(t.location, view_->superview());
    t.previousLocation = view_->convertPointToView(t.previousLocation, view_->superview());
  }
  return out;
}

void UIViewController::touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) {
  // Each phase hands the converted touches to the superview with the same event. With no superview
  // the touches go nowhere.
  if (view_ && view_->superview()) view_->superview()->touchesBegan(forSuperview(touches), event);
}
void UIViewController::touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (view_ && view_->superview()) view_->superview()->touchesMoved(forSuperview(touches), event);
}
void UIViewController::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (view_ && view_->superview()) view_->superview()->touchesEnded(forSuperview(touches), event);
}
void UIViewController::touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (view_ && view_->superview()) view_->superview()->touchesCancelled(forSuperview(touches), event);
}

}  // namespace platform
