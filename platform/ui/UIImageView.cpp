/*
 * Draws one picture inside its bounds, working out the target rectangle from the content mode each
 * time it draws. Setting a different picture marks the view for redraw.
 */
#include "platform/ui/UIImageView.h"

#include <algorithm>
#include <cmath>

namespace platform {

UIImageView::UIImageView(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

UIImageView::UIImageView(UIImagePtr image) : UIImageView(CGRect{}) {
  // The frame comes from size() in points, so a quarter-turned picture gets its sides swapped.
  if (image) setFrame(CGRectMake(0, 0, image->size().width, image->size().height));
  image_ = std::move(image);
}

void UIImageView::setImage(UIImagePtr image) {
  // Compares pointers, not pixels: setting the same shared picture again causes no redraw.
  if (image == image_) return;
  image_ = std::move(image);
  setNeedsDisplay();
}

CGRect UIImageView::imageRect() const {
  const CGSize b = bounds().size;
  if (!image_) return {};
  const CGSize s = image_->size();
  switch (contentMode()) {
    case UIViewContentModeScaleAspectFit:
    case UIViewContentModeScaleAspectFill: {
      // Fit takes the smaller scale and fill the larger. With bounds of 200 x 100 and a 400 x 400
      // picture, fit uses k = 0.25 (100 x 100 at x 50) and fill uses k = 0.5 (200 x 200 at y -50).
      float k = contentMode() == UIViewContentModeScaleAspectFit ? std::min(b.width / s.width, b.height / s.height)
                                                                 : std::max(b.width / s.width, b.height / s.height);
      float w = s.width * k, h = s.height * k;
      return CGRectMake((b.width - w) / 2, (b.height - h) / 2, w, h);
    }
    case UIViewContentModeCenter:
      // The picture keeps its natural size, with its centring offset floored to whole points.
      return CGRectMake(std::floor((b.width - s.width) / 2), std::floor((b.height - s.height) / 2), s.width, s.height);
    default:
      // Any other mode stretches the picture over the whole bounds.
      return CGRectMake(0, 0, b.width, b.height);
  }
}

void UIImageView::drawRect(Canvas& c, CGRect) {
  if (!image_) return;
  c.save();
  // Clips to the bounds so the overflow of aspect fill is not drawn outside the view.
  c.clipRect(0, 0, bounds().size.width, bounds().size.height);
  image_->drawInRect(c, imageRect());
  c.restore();
}

}  // namespace platform
