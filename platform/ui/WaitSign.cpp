#include "platform/ui/WaitSign.h"

#include <cmath>

#include "platform/graphics/Canvas.h"
#include "platform/ui/UIActivityIndicatorView.h"
#include "platform/ui/UIWindow.h"

namespace platform {

WaitSign::WaitSign(CGRect frame) : UIView(frame) {
  setHidden(true);
  spinner_ = std::make_shared<UIActivityIndicatorView>(UIActivityIndicatorViewStyleWhiteLarge);
  addSubview(spinner_);
  setNeedsLayout();
}

WaitSign::~WaitSign() = default;

void WaitSign::show() {
  UIWindow* window = UIWindow::keyWindow();
  WaitSign* sign = window ? window->waitSign() : nullptr;
  if (!sign || !sign->isHidden()) return;
  sign->setHidden(false);
  // The spinner turns only while the sign is up: a hidden one would still wake the loop.
  sign->spinner_->startAnimating();
}

void WaitSign::hide() {
  UIWindow* window = UIWindow::keyWindow();
  WaitSign* sign = window ? window->waitSign() : nullptr;
  if (!sign || sign->isHidden()) return;
  sign->spinner_->stopAnimating();
  sign->setHidden(true);
}

bool WaitSign::isShowing() {
  UIWindow* window = UIWindow::keyWindow();
  return window && window->waitSign() && !window->waitSign()->isHidden();
}

UIView* WaitSign::hitTest(CGPoint p) {
  // Swallowed wherever it lands, in the box or on the screen around it (a hidden sign is skipped
  // by the window before it gets here).
  return !isHidden() && pointInside(p) ? this : nullptr;
}

void WaitSign::layoutSubviews() {
  const CGSize s = bounds().size;
  const CGRect f = spinner_->frame();
  spinner_->setFrame(CGRectMake(std::round((s.width - f.size.width) / 2), std::round((s.height - f.size.height) / 2),
                                f.size.width, f.size.height));
}

void WaitSign::drawRect(Canvas& canvas, CGRect) {
  const CGSize s = bounds().size;
  canvas.fillRoundRect(std::round((s.width - kBoxSide) / 2), std::round((s.height - kBoxSide) / 2), kBoxSide, kBoxSide,
                       10, {0, 0, 0, 0.82});
}

}  // namespace platform
