#include "platform/ui/UIActivityIndicatorView.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIWindow.h"

namespace platform {

// One beat for every turning spinner: a page of pictures may hold a spinner each, and they would
// otherwise wake the process once each.
struct SpinnerTurn {
  std::vector<UIActivityIndicatorView*> turning;
  TimerRef beat;

  static SpinnerTurn& shared() {
    // Never destroyed: screens held by globals may let their spinners go after static destruction.
    static SpinnerTurn* t = new SpinnerTurn;
    return *t;
  }
  void join(UIActivityIndicatorView* v) {
    turning.push_back(v);
    // A repeating beat, not a one-shot timer: a driver waiting for "no timer due" is not held by it.
    if (!(beat && beat->isValid()))
      beat = RunLoop::main().scheduleTimer(1.0 / UIActivityIndicatorView::kStepsPerSecond, true, [this] {
        // Turning draws nothing at once (a redraw is only asked for), but stay safe against a
        // spinner stopped from a listener.
        std::vector<UIActivityIndicatorView*> now = turning;
        for (UIActivityIndicatorView* s : now)
          if (std::find(turning.begin(), turning.end(), s) != turning.end()) s->turn();
      });
  }
  void leave(UIActivityIndicatorView* v) {
    std::erase(turning, v);
    if (turning.empty() && beat) {
      beat->invalidate();
      beat.reset();
    }
  }
};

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

UIActivityIndicatorView::~UIActivityIndicatorView() {
  if (animating_) SpinnerTurn::shared().leave(this);
}

void UIActivityIndicatorView::setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s) {
  style_ = s;
  setNeedsDisplay();
}

void UIActivityIndicatorView::startAnimating() {
  if (!animating_) {
    animating_ = true;
    // The turn goes on from the spoke shown, so a restart does not jump.
    startedAt_ = RunLoop::main().now() - static_cast<double>(step_) / kStepsPerSecond;
    SpinnerTurn::shared().join(this);
  }
  setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
  if (animating_) {
    animating_ = false;
    SpinnerTurn::shared().leave(this);
  }
  if (hidesWhenStopped_) setHidden(true);
}

void UIActivityIndicatorView::setHidesWhenStopped(bool on) {
  hidesWhenStopped_ = on;
  setHidden(on && !animating_);
}

int UIActivityIndicatorView::brightSpoke() const { return (kSpokes - 1 + step_) % kSpokes; }

void UIActivityIndicatorView::turn() {
  // Counted from the clock, not from the beats: a late beat on a busy machine catches up, and the
  // virtual clock gives the same spoke at the same time on every run. Rounded, since the beat's
  // times are sums of twelfths.
  const long steps = std::max(0L, std::lround((RunLoop::main().now() - startedAt_) * kStepsPerSecond));
  step_ = static_cast<int>(steps % kSpokes);
  if (step_ != drawnStep_ && onScreen()) setNeedsDisplay();
}

bool UIActivityIndicatorView::onScreen() const {
  if (!window()) return false;
  CGRect visible = convertRectToView(bounds(), nullptr);
  for (const UIView* v = this; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() < 0.01) return false;
    if (v != this && (v->clipsToBounds() || !v->superview()))
      visible = CGRectIntersection(visible, v->convertRectToView(v->bounds(), nullptr));
  }
  return !CGRectIsEmpty(visible);
}

void UIActivityIndicatorView::drawRect(Canvas& c, CGRect) {
  drawnStep_ = step_;
  const CGSize b = bounds().size;
  const double r = std::min(b.width, b.height) / 2;
  const double cx = b.width / 2, cy = b.height / 2;
  const double shade = style_ == UIActivityIndicatorViewStyleGray ? 0.35 : 1.0;
  const int bright = brightSpoke();
  for (int i = 0; i < kSpokes; ++i) {
    double a = i * M_PI / 6;
    // The spokes behind the bright one fade out, as a trail.
    int behind = (bright - i + kSpokes) % kSpokes;
    double fade = 0.25 + 0.75 * (kSpokes - 1 - behind) / (kSpokes - 1.0);
    c.strokeLine(cx + std::cos(a) * r * 0.45, cy + std::sin(a) * r * 0.45, cx + std::cos(a) * r * 0.92,
                 cy + std::sin(a) * r * 0.92, std::max(1.5, r * 0.16), {shade, shade, shade, fade});
  }
}

}  // namespace platform
