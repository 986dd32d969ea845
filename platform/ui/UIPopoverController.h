#pragma once
// A popover: a controller's view in a framed box with an arrow pointing at a rectangle of another
// view. Several can be up at once. A tap outside the top popover dismisses it and tells the delegate;
// dismissPopoverAnimated: by code never tells the delegate.

#include <memory>

#include "platform/ui/UIKitTypes.h"

namespace platform {

class UIView;
class UIViewController;
class UIPopoverController;
class PopoverView;

enum UIPopoverArrowDirection {
  UIPopoverArrowDirectionUp = 1,
  UIPopoverArrowDirectionDown = 2,
  UIPopoverArrowDirectionLeft = 4,
  UIPopoverArrowDirectionRight = 8,
  UIPopoverArrowDirectionAny = 15,
  UIPopoverArrowDirectionUnknown = 0,
};

class UIPopoverControllerDelegate {
 public:
  virtual ~UIPopoverControllerDelegate() = default;
  virtual void popoverControllerDidDismissPopover(UIPopoverController& popover) = 0;
};

class UIPopoverController {
 public:
  // The content controller is not owned (screens keep theirs).
  explicit UIPopoverController(UIViewController* content);
  ~UIPopoverController();
  UIPopoverController(const UIPopoverController&) = delete;
  UIPopoverController& operator=(const UIPopoverController&) = delete;

  UIViewController* contentViewController() const { return content_; }
  UIPopoverControllerDelegate* delegate() const { return delegate_; }
  void setDelegate(UIPopoverControllerDelegate* d) { delegate_ = d; }
  CGSize popoverContentSize() const { return size_; }
  void setPopoverContentSize(CGSize size, bool animated = false);

  // Shows the popover pointing at `rect` (in `view`'s coordinates) with one of the permitted arrows:
  // below the rectangle (arrow up) when it fits, else above, else beside it.
  void presentPopoverFromRect(CGRect rect, UIView* view, int permittedArrowDirections, bool animated);
  void dismissPopoverAnimated(bool animated);
  bool isPopoverVisible() const;

  // Where it was last shown: the anchor in window points and the arrow chosen.
  CGRect anchorRect() const { return anchor_; }
  UIPopoverArrowDirection arrowDirection() const { return arrow_; }
  // The box on screen (null while hidden).
  PopoverView* popoverView() const { return view_.get(); }

  // A tap outside: dismisses and tells the delegate (the popover layer calls this).
  void dismissByUser();

  static constexpr float kArrowSize = 14, kBorder = 7;

 private:
  UIViewController* content_;
  UIPopoverControllerDelegate* delegate_ = nullptr;
  CGSize size_{320, 480};
  CGRect anchor_{};
  UIPopoverArrowDirection arrow_ = UIPopoverArrowDirectionUnknown;
  std::shared_ptr<PopoverView> view_;
};

}  // namespace platform
