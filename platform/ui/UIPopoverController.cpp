/*
 * Shows a content controller's view inside a PopoverView on the key window's popover layer.
 * Presenting chooses an arrow direction from the room around the anchor, works out the frame and
 * arrow offset, and replaces any earlier view. Resizing while visible presents again at the stored
 * anchor. Dismissal removes the view, and the delegate is told only when the dismissal comes
 * through dismissByUser.
 */
#include "platform/ui/UIPopoverController.h"

#include <algorithm>

#include "platform/ui/PopoverLayer.h"
#include "platform/ui/PopoverView.h"
#include "platform/ui/UIViewController.h"
#include "platform/ui/UIWindow.h"

namespace platform {

UIPopoverController::UIPopoverController(UIViewController* content) : content_(content) {
  if (content_) {
    CGSize s = content_->contentSizeForViewInPopover();
    // The content's own size is used only when it is positive and under 1000 points high;
    // otherwise the 320 x 480 default stays.
    if (s.width > 0 && s.height > 0 && s.height < 1000) size_ = s;
  }
}

UIPopoverController::~UIPopoverController() { dismissPopoverAnimated(false); }

void UIPopoverController::setPopoverContentSize(CGSize size, bool) {
  size_ = size;
  // Presents again at the last anchor and with the last arrow.
  if (view_ && isPopoverVisible()) {
    CGRect a = anchor_;
    int arrow = arrow_;
    UIWindow* w = UIWindow::keyWindow();
    presentPopoverFromRect(a, w, arrow, false);
  }
}

bool UIPopoverController::isPopoverVisible() const { return view_ && view_->superview(); }

void UIPopoverController::presentPopoverFromRect(CGRect rect, UIView* inView, int permitted, bool) {
  UIWindow* w = UIWindow::keyWindow();
  if (!w || !content_) return;
  if (view_) view_->removeFromSuperview();
  anchor_ = inView ? inView->convertRectToView(rect, nullptr) : rect;
  const CGRect area = w->bounds();
  const float a = kArrowSize, b = kBorder;
  const float bw = size_.width + 2 * b, bh = size_.height + 2 * b;
  // Room on each side of the anchor for the box and its arrow.
  const float below = CGRectGetMaxY(area) - CGRectGetMaxY(anchor_) - a;
  // The top 20 points, the status bar, cannot be used above the anchor.
  const float above = anchor_.origin.y - 20 - a;
  const float right = CGRectGetMaxX(area) - CGRectGetMaxX(anchor_) - a;
  const float left = anchor_.origin.x - a;
  struct Option {
    UIPopoverArrowDirection dir;
    float room, need;
  };
  Option options[] = {{UIPopoverArrowDirectionUp, below, bh},
                      {UIPopoverArrowDirectionDown, above, bh},
                      {UIPopoverArrowDirectionLeft, right, bw},
                      {UIPopoverArrowDirectionRight, left, bw}};
  // A value of 0 is read as any direction.
  if (permitted == 0) permitted = UIPopoverArrowDirectionAny;
  UIPopoverArrowDirection chosen = UIPopoverArrowDirectionUnknown;
  float bestRoom = -1e9f;
  // Directions are tried in the fixed order up, down, left, right. The first that fits wins;
  // otherwise the one that overflows least wins. For example, with a need of 494 and rooms of 300
  // below and 420 above, down is chosen because −74 beats −194.
  for (const Option& o : options) {
    if (!(permitted & o.dir)) continue;
    if (o.room >= o.need) {
      chosen = o.dir;
      break;
    }
    if (o.room - o.need > bestRoom) bestRoom = o.room - o.need, chosen = o.dir;
  }
  arrow_ = chosen;
  auto clampTo = [](float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); };
  CGRect f;
  float offset = 0;
  const float midX = CGRectGetMidX(anchor_), midY = CGRectGetMidY(anchor_);
  if (chosen == UIPopoverArrowDirectionUp || chosen == UIPopoverArrowDirectionDown) {
    // The box is kept inside the window horizontally. The arrow offset stays at least twice the
    // arrow size from either end of the box: with bw 334 and the anchor's middle at x 20, x is 0
    // and the offset is 28.
    float x = clampTo(midX - bw / 2, 0, area.size.width - bw);
    float y = chosen == UIPopoverArrowDirectionUp ? CGRectGetMaxY(anchor_) : anchor_.origin.y - bh - a;
    f = CGRectMake(x, y, bw, bh + a);
    offset = clampTo(midX - x, 2 * a, bw - 2 * a);
  } else {
    // Boxes beside the anchor are kept below the status bar, at y 20 or more.
    float y = clampTo(midY - bh / 2, 20, area.size.height - bh);
    float x = chosen == UIPopoverArrowDirectionLeft ? CGRectGetMaxX(anchor_) : anchor_.origin.x - bw - a;
    f = CGRectMake(x, y, bw + a, bh);
    offset = clampTo(midY - y, 2 * a, bh - 2 * a);
  }
  view_ = std::make_shared<PopoverView>(this, f, chosen, offset);
  CGRect box = view_->boxRect();
  auto content = content_->viewPtr();
  // The content sits inside the box, inset by the border on each side.
  content->setFrame(CGRectMake(box.origin.x + b, box.origin.y + b, size_.width, size_.height));
  view_->addSubview(content);
  view_->setClipsToBounds(false);
  w->popoverLayer()->addSubview(view_);
}

void UIPopoverController::dismissPopoverAnimated(bool) {
  if (!view_) return;
  auto v = view_;
  // view_ is cleared first, so isPopoverVisible is false from here on. The content view is taken
  // off only if it is still inside this popover.
  view_.reset();
  if (content_ && content_->isViewLoaded() && content_->view()->superview() == v.get())
    content_->view()->removeFromSuperview();
  v->removeFromSuperview();
}

void UIPopoverController::dismissByUser() {
  if (!isPopoverVisible()) return;
  dismissPopoverAnimated(true);
  if (delegate_) delegate_->popoverControllerDidDismissPopover(*this);
}

}  // namespace platform
