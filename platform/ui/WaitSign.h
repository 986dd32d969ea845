#pragma once
// The sign that the application is waiting for something the person asked for: a turning spinner in
// a small dark box in the middle of the window. The screens go on drawing under it, and while it is
// up it takes every touch, so that a tap cannot start a second thing before the first is done. Each
// window has one, among its overlays under the alerts.

#include <memory>

#include "platform/ui/UIView.h"

namespace platform {

class UIActivityIndicatorView;

class WaitSign : public UIView {
 public:
  explicit WaitSign(CGRect frame);
  ~WaitSign() override;
  std::string className() const override { return "WaitSign"; }

  // Puts up, or takes down, the sign of the key window (nothing without one).
  static void show();
  static void hide();
  // Whether the key window's sign is up.
  static bool isShowing();

  // The dark box's side, in points.
  static constexpr float kBoxSide = 86;

  UIView* hitTest(CGPoint p) override;
  void drawRect(Canvas& canvas, CGRect rect) override;
  void layoutSubviews() override;

 private:
  std::shared_ptr<UIActivityIndicatorView> spinner_;
};

}  // namespace platform
