/*
 * Draws a popover as a dark rounded box plus a triangular arrow in a band of kArrowSize on one
 * side of its bounds. boxRect() gives the box without that band. drawRect() fills the box and then
 * the arrow in the same colour, so the two read as one shape.
 */
#include "platform/ui/PopoverView.h"

namespace platform {

PopoverView::PopoverView(UIPopoverController* owner, CGRect frame, UIPopoverArrowDirection arrow, float arrowOffset)
    : UIView(frame), owner_(owner), arrow_(arrow), arrowOffset_(arrowOffset) {}

CGRect PopoverView::boxRect() const {
  const float a = UIPopoverController::kArrowSize;
  CGSize s = bounds().size;
  switch (arrow_) {
    // With bounds w × h and arrow size a, Up gives the box (0, a, w, h − a), leaving the top band
    // for the arrow.
    case UIPopoverArrowDirectionUp: return CGRectMake(0, a, s.width, s.height - a);
    case UIPopoverArrowDirectionDown: return CGRectMake(0, 0, s.width, s.height - a);
    case UIPopoverArrowDirectionLeft: return CGRectMake(a, 0, s.width - a, s.height);
    case UIPopoverArrowDirectionRight: return CGRectMake(0, 0, s.width - a, s.height);
    // Any other direction uses the whole bounds, and drawRect draws no arrow for it.
    default: return bounds();
  }
}

void PopoverView::drawRect(Canvas& c, CGRect) {
  const Color frameColor{0.10, 0.14, 0.22, 0.97};
  CGRect b = boxRect();
  c.fillRoundRect(b.origin.x, b.origin.y, b.size.width, b.size.height, 9, frameColor);
  const float a = UIPopoverController::kArrowSize;
  double pts[6];
  switch (arrow_) {
    case UIPopoverArrowDirectionUp:
      // The base is 2a wide and centred on arrowOffset_, with the tip at the view's edge. The base
      // lies one unit inside the box so the triangle overlaps it with no seam.
      pts[0] = arrowOffset_ - a, pts[1] = a + 1, pts[2] = arrowOffset_, pts[3] = 0, pts[4] = arrowOffset_ + a, pts[5] = a + 1;
      break;
    case UIPopoverArrowDirectionDown:
      // Here b.size.height is the box's height, so the tip at b.size.height + a lands on the
      // bottom of the bounds.
      pts[0] = arrowOffset_ - a, pts[1] = b.size.height - 1, pts[2] = arrowOffset_, pts[3] = b.size.height + a,
      pts[4] = arrowOffset_ + a, pts[5] = b.size.height - 1;
      break;
    case UIPopoverArrowDirectionLeft:
      pts[0] = a + 1, pts[1] = arrowOffset_ - a, pts[2] = 0, pts[3] = arrowOffset_, pts[4] = a + 1, pts[5] = arrowOffset_ + a;
      break;
    case UIPopoverArrowDirectionRight:
      // As with Down, the tip at the box width plus a lands on the right edge of the bounds.
      pts[0] = b.size.width - 1, pts[1] = arrowOffset_ - a, pts[2] = b.size.width + a, pts[3] = arrowOffset_,
      pts[4] = b.size.width - 1, pts[5] = arrowOffset_ + a;
      break;
    default: return;
  }
  c.fillPolygon(pts, 3, frameColor);
}

}  // namespace platform
