#pragma once
// The box of a popover: a dark frame with rounded corners and an arrow on one side, holding the
// content controller's view inside the frame.

#include "platform/ui/UIPopoverController.h"
#include "platform/ui/UIView.h"

namespace platform {

class PopoverView : public UIView {
 public:
  PopoverView(UIPopoverController* owner, CGRect frame, UIPopoverArrowDirection arrow, float arrowOffset);
  std::string className() const override { return "UIPopoverView"; }
  UIPopoverController* owner() const { return owner_; }
  // The frame part of the view (the view less the arrow's band).
  CGRect boxRect() const;
  void drawRect(Canvas& canvas, CGRect rect) override;

 private:
  UIPopoverController* owner_;
  UIPopoverArrowDirection arrow_;
  float arrowOffset_;  // along the arrow's side, from the box's start
};

}  // namespace platform
