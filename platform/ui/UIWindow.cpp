/*
 * Builds the screen-sized root view with four full-size overlay layers and keeps them above every
 * other subview added later. Touches are routed through active_, which binds each finger id to the
 * view it came down on. Each event gives every target view its changed touches, plus all of that
 * view's fingers as the event's touches. Modal controllers' views are placed in a white container,
 * over a dim for form sheets, inside the sheet layer, and sheetStack_ records them so a dismissal
 * can find the right pieces.
 */
#include "platform/ui/UIWindow.h"

#include <algorithm>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/AlertLayer.h"
#include "platform/ui/PopoverLayer.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/WaitSign.h"

namespace platform {

namespace {
// Set by makeKeyAndVisible and cleared when that window is destroyed; WaitSign and modal
// presentation look windows up through it.
UIWindow* gKeyWindow = nullptr;

// A full-window layer that takes touches only where it has something.
class OverlayContainer : public UIView {
 public:
  using UIView::UIView;
  std::string className() const override { return "UIOverlayLayer"; }
  // The layer itself never takes a touch: only a sheet, dim or other subview inside it can be hit.
  UIView* hitTest(CGPoint p) override {
    UIView* hit = UIView::hitTest(p);
    return hit == this ? nullptr : hit;
  }
};
}  // namespace

UIWindow::UIWindow(CGRect frame) : UIView(frame) {
  // Black: the status bar strip above the screens is the window showing through.
  setBackgroundColor(UIColor::blackColor());
  // The layers use the window's size with a zero origin, because they sit in the window's own
  // coordinates.
  CGRect all = CGRectMake(0, 0, frame.size.width, frame.size.height);
  sheets_ = std::make_shared<OverlayContainer>(all);
  popovers_ = std::make_shared<PopoverLayer>(all);
  waitSign_ = std::make_shared<WaitSign>(all);
  alerts_ = std::make_shared<AlertLayer>(all);
  // Added in stacking order, each above the one before: sheets, popovers, the wait sign, then
  // alerts.
  addSubview(sheets_);
  addSubview(popovers_);
  addSubview(waitSign_);
  addSubview(alerts_);
}

UIWindow::~UIWindow() {
  if (gKeyWindow == this) gKeyWindow = nullptr;
}

UIWindow* UIWindow::keyWindow() { return gKeyWindow; }

void UIWindow::makeKeyAndVisible() {
  gKeyWindow = this;
  setHidden(false);
}

PopoverLayer* UIWindow::popoverLayer() const { return popovers_.get(); }
AlertLayer* UIWindow::alertLayer() const { return alerts_.get(); }
WaitSign* UIWindow::waitSign() const { return waitSign_.get(); }

void UIWindow::didAddSubview(UIView* view) {
  // arranging_ keeps the reordering in keepOverlaysOnTop from re-entering here. Before the alert
  // layer exists there is nothing to arrange.
  if (arranging_ || !alerts_) return;
  // Adding one of the overlay layers themselves needs no reordering; any other subview, such as a
  // screen, does.
  if (view == sheets_.get() || view == popovers_.get() || view == waitSign_.get() || view == alerts_.get()) return;
  keepOverlaysOnTop();
}

void UIWindow::keepOverlaysOnTop() {
  arranging_ = true;
  // Bringing the layers to the front one after another leaves the last one called, alerts, on top.
  bringSubviewToFront(sheets_.get());
  bringSubviewToFront(popovers_.get());
  bringSubviewToFront(waitSign_.get());
  bringSubviewToFront(alerts_.get());
  arranging_ = false;
}

void UIWindow::layoutAll() {
  // Alerts and popovers are synced first so that what they show or hide is part of the layout pass
  // that follows.
  alerts_->sync();
  popovers_->sync();
  layoutIfNeeded();
}

// --- input ---

void UIWindow::dispatchTouches(UITouchPhase phase, const std::vector<TouchPoint>& changed, int tapCount) {
  // Layout runs first, so hit tests and coordinate conversions see current frames.
  layoutAll();
  const double now = RunLoop::main().now();
  // Each target view with the finger ids that changed on it, in the order first seen. addTarget
  // groups fingers on one view into a single call.
  std::vector<std::pair<std::shared_ptr<UIView>, std::vector<int>>> targets;
  auto addTarget = [&](const std::shared_ptr<UIView>& v, int id) {
    for (auto& t : targets)
      if (t.first == v) {
        t.second.push_back(id);
        return;
      }
    targets.push_back({v, {id}});
  };
  for (const TouchPoint& tp : changed) {
    if (phase == UITouchPhase::Began) {
      // A Began for a finger already down is ignored.
      if (active_.count(tp.id)) continue;
      std::shared_ptr<UIView> target;
      if (!active_.empty()) {
        // A finger joining others goes to the nearest view under them that takes several (a scroll
        // view around the touched content); the fingers already down move there too.
        std::shared_ptr<UIView> current = active_.begin()->second.view.lock();
        // Starts from the view of the lowest-numbered active finger and climbs to the first view
        // that takes several touches.
        for (UIView* v = current.get(); v && !target; v = v->superview())
          if (v->multipleTouchEnabled()) target = v->shared_from_this();
        // The new finger is dropped if nothing up the chain takes multiple touches.
        if (!target) continue;  // nothing there takes a second finger
        // Example: finger 1 is on a button inside a scroll view, and finger 2 comes down. The
        // button receives touchesCancelled for finger 1, in its own coordinates, and finger 1 is
        // rebound to the scroll view. The scroll view then gets touchesBegan for finger 2, with
        // finger 1 listed as Stationary in the event.
        if (target != current && current) {
          std::vector<UITouch> moved;
          UIEvent cancel;
          cancel.timestamp = now;
          for (auto& [id, a] : active_) {
            UITouch t;
            t.location = current->convertPointFromView(a.location, nullptr);
            t.previousLocation = current->convertPointFromView(a.previous, nullptr);
            t.tapCount = a.tapCount;
            t.timestamp = now;
            t.phase = UITouchPhase::Cancelled;
            moved.push_back(t);
            a.view = target;
          }
          cancel.allTouches = moved;
          current->touchesCancelled(moved, cancel);
        }
      }
      if (!target) {
        // Hit testing uses window points. A touch that hits nothing is ignored.
        UIView* hit = hitTest(tp.location);
        if (!hit) continue;
        target = hit->shared_from_this();
      }
      // Location and previous location both start at the touch-down point.
      active_[tp.id] = Active{target, tp.location, tp.location, tapCount};
      addTarget(target, tp.id);
    } else {
      auto it = active_.find(tp.id);
      if (it == active_.end()) continue;
      // The last location becomes the previous one, so each touch reports one step of movement.
      it->second.previous = it->second.location;
      it->second.location = tp.location;
      auto v = it->second.view.lock();
      // Once the finger's view has been destroyed, the finger is forgotten without any delivery.
      if (!v) {
        active_.erase(it);
        continue;
      }
      addTarget(v, tp.id);
    }
  }
  for (auto& [view, ids] : targets) {
    auto touchFor = [&, v = view.get()](int id, UITouchPhase ph) {
      const Active& a = active_[id];
      UITouch t;
      // Active keeps window points; each target view gets them converted into its own coordinates.
      t.location = v->convertPointFromView(a.location, nullptr);
      t.previousLocation = v->convertPointFromView(a.previous, nullptr);
      t.tapCount = a.tapCount;
      t.timestamp = now;
      t.phase = ph;
      return t;
    };
    UIEvent event;
    event.timestamp = now;
    std::vector<UITouch> touches;
    // Every active finger bound to this view is listed in the event. Those that changed carry the
    // event's phase, the rest Stationary, and only the changed ones go in touches.
    for (auto& [id, a] : active_) {
      if (a.view.lock() != view) continue;
      bool isChanged = std::find(ids.begin(), ids.end(), id) != ids.end();
      UITouch t = touchFor(id, isChanged ? phase : UITouchPhase::Stationary);
      event.allTouches.push_back(t);
      if (isChanged) touches.push_back(t);
    }
    switch (phase) {
      case UITouchPhase::Began: view->touchesBegan(touches, event); break;
      case UITouchPhase::Moved: view->touchesMoved(touches, event); break;
      case UITouchPhase::Ended: view->touchesEnded(touches, event); break;
      case UITouchPhase::Cancelled: view->touchesCancelled(touches, event); break;
      // Nothing is delivered for a Stationary dispatch.
      case UITouchPhase::Stationary: break;
    }
  }
  // Lifted fingers are erased only after delivery, so their view still sees them in the event that
  // ends them.
  if (phase == UITouchPhase::Ended || phase == UITouchPhase::Cancelled)
    for (const TouchPoint& tp : changed) active_.erase(tp.id);
}

void UIWindow::tap(CGPoint p, int tapCount) {
  // Uses finger id 0. If finger 0 is already down, the Began is ignored, but the Ended still lifts
  // that finger on its own view.
  dispatchTouches(UITouchPhase::Began, {{0, p}}, tapCount);
  dispatchTouches(UITouchPhase::Ended, {{0, p}}, tapCount);
}

void UIWindow::sendText(const std::string& text) {
  // With no first responder the text or key is dropped.
  if (UIView* r = UIView::firstResponder()) r->insertText(text);
}

void UIWindow::sendKey(UIKey key) {
  if (UIView* r = UIView::firstResponder()) r->handleKey(key);
}

// --- sheets ---

void UIWindow::presentSheet(UIViewController* controller) {
  if (!controller) return;
  CGRect all = bounds();
  Sheet s{controller, nullptr, nullptr};
  // Loads the controller's view if it is not loaded yet.
  UIViewPtr content = controller->viewPtr();
  if (controller->modalPresentationStyle() == UIModalPresentationFormSheet) {
    s.dim = std::make_shared<UIView>(all);
    s.dim->setBackgroundColor(UIColor::colorWithWhite(0, 0.5));
    sheets_->addSubview(s.dim);
    float w = UIViewController::kFormSheetWidth, h = UIViewController::kFormSheetHeight;
    // Centred in the window: on a 1024 x 768 window the sheet's origin is ((1024 - 540) / 2, (768
    // - 620) / 2) = (242, 74).
    s.container = std::make_shared<UIView>(
        CGRectMake((all.size.width - w) / 2, (all.size.height - h) / 2, w, h));
    // Content larger than the form sheet is cut at its edges.
    s.container->setClipsToBounds(true);
    content->setFrame(CGRectMake(0, 0, w, h));
  } else {
    // Every other style fills the application frame, so the content is sized to it.
    CGRect app = UIScreen::applicationFrame();
    s.container = std::make_shared<UIView>(app);
    content->setFrame(CGRectMake(0, 0, app.size.width, app.size.height));
  }
  s.container->setBackgroundColor(UIColor::whiteColor());
  s.container->addSubview(content);
  sheets_->addSubview(s.container);
  // sheetStack_ keeps the pieces so dismissSheet can remove the dim and the container, and not
  // only the content.
  sheetStack_.push_back(std::move(s));
}

void UIWindow::dismissSheet(UIViewController* controller) {
  // Finds the first entry for this controller; one that was never presented here changes nothing.
  auto it = std::find_if(sheetStack_.begin(), sheetStack_.end(),
                         [&](const Sheet& s) { return s.controller == controller; });
  if (it == sheetStack_.end()) return;
  // The content is taken out before the dim and the container, and erasing the entry releases
  // both.
  if (controller->isViewLoaded()) controller->view()->removeFromSuperview();
  if (it->dim) it->dim->removeFromSuperview();
  it->container->removeFromSuperview();
  sheetStack_.erase(it);
}

}  // namespace platform
