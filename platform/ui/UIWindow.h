#pragma once
// The root of the view tree, the size of the screen. It turns raw touches (a finger id and a place in
// window points) into touch records for the view under the finger, hands typed text and keys to the
// first responder, and keeps the overlays above the screens: modal sheets (a form sheet over a dim),
// popovers, the sign of a wait, then alerts on top.

#include <map>
#include <memory>
#include <vector>

#include "platform/ui/UIView.h"

namespace platform {

class UIViewController;
class PopoverLayer;
class AlertLayer;
class WaitSign;

struct TouchPoint {
  int id = 0;
  CGPoint location;  // window points
};

class UIWindow : public UIView {
 public:
  explicit UIWindow(CGRect frame);
  ~UIWindow() override;
  std::string className() const override { return "UIWindow"; }

  // The window events and overlays go to (the last made key and visible).
  static UIWindow* keyWindow();
  void makeKeyAndVisible();

  // --- input ---
  // Changed fingers of one event; a finger keeps the view it touched down on until it lifts. A
  // finger that comes down while another is on a view that takes several, joins that view.
  void dispatchTouches(UITouchPhase phase, const std::vector<TouchPoint>& changed, int tapCount = 1);
  // Convenience: one finger down and up at the point.
  void tap(CGPoint p, int tapCount = 1);
  void sendText(const std::string& text);
  void sendKey(UIKey key);
  bool hasActiveTouches() const { return !active_.empty(); }

  // Runs pending layout over the tree and brings the overlays up to date (alerts shown or gone).
  void layoutAll();

  // --- overlays ---
  void presentSheet(UIViewController* controller);
  void dismissSheet(UIViewController* controller);
  UIView* sheetLayer() const { return sheets_.get(); }
  PopoverLayer* popoverLayer() const;
  AlertLayer* alertLayer() const;
  // Hidden unless a wait is on (WaitSign::show).
  WaitSign* waitSign() const;

 protected:
  void didAddSubview(UIView* view) override;

 private:
  struct Active {
    std::weak_ptr<UIView> view;
    CGPoint location, previous;
    int tapCount = 1;
  };
  struct Sheet {
    UIViewController* controller;
    UIViewPtr dim;
    UIViewPtr container;
  };
  void keepOverlaysOnTop();

  std::map<int, Active> active_;
  UIViewPtr sheets_;
  std::shared_ptr<PopoverLayer> popovers_;
  std::shared_ptr<WaitSign> waitSign_;
  std::shared_ptr<AlertLayer> alerts_;
  std::vector<Sheet> sheetStack_;
  bool arranging_ = false;
};

}  // namespace platform
