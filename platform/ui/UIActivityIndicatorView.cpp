#include "platform/ui/UIActivityIndicatorView.h"

#include <algorithm>
#include <cmath>

namespace platform {

UIActivityIndicatorView::UIActivityIndicatorView(UIActivityIndicatorViewStyle style)
    : UIActivityIndicatorView(CGRect{}, style) {
  float side = style == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20;
  setFrame(CGRectMake(0, 0, side, side));
}

UIActivityIndicatorView::UIActivityIndicatorView(CGRect frame, UIActivityIndicatorViewStyle style)
    : UIView(frame), style_(style) {
  setUserInteractionEnabled(false);
  setHidden(true);
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s) {
  style_ = s;
  setNeedsDisplay();
}

void UIActivityIndicatorView::startAnimating() {
  animating_ = true;
  setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  setHidden(on && !animating_);
}

void UIActivityIndicatorView::drawRect(Canvas& c, CGRect) {
  const CGSize b = bounds().size;
  const double r = std::min(b.width, b.height) / 2;
  const double cx = b.width / 2, cy = b.height / 2;
  const double shade = style_ == UIActivityIndicatorViewStyleGray ? 0.35 : 1.0;
  for (int i = 0; i < 12; ++i) {
    double a = i * M_PI / 6;
    double fade = 0.25 + 0.75 * i / 11.0;
    c.strokeLine(cx + std::cos(a) * r * 0.45, cy + std::sin(a) * r * 0.45, cx + std::cos(a) * r * 0.92,
                 cy + std::sin(a) * r * 0.92, std::max(1.5, r * 0.16), {shade, shade, shade, fade});
  }
}

}  // namespace platform
