#pragma once
// The popovers that are up, over the screens and sheets. A touch outside the top popover is taken by
// the layer: when it lifts, that popover is dismissed as by the user.

#include "platform/ui/UIView.h"

namespace platform {

class PopoverView;

class PopoverLayer : public UIView {
 public:
  explicit PopoverLayer(CGRect frame) : UIView(frame) {}
  std::string className() const override { return "UIPopoverLayer"; }

  void sync() {}
  PopoverView* topPopover() const;
  UIView* hitTest(CGPoint p) override;
  void touchesBegan(const std::vector<UITouch>&, const UIEvent&) override {}
  void touchesMoved(const std::vector<UITouch>&, const UIEvent&) override {}
  void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
};

}  // namespace platform
