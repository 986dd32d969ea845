#include "platform/ui/UIActivityIndicatorView.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/ViewRegistry.h"

namespace platform {

// One beat for every turning spinner: a page of pictures may hold a spinner each, and they would
// otherwise wake the process once each. The beat runs only while one of them is on screen: a page
// left while it loaded leaves its spinner turning, and a beat for it would keep a process at rest
// awake. One that comes back on screen does so through a change the registry hears; a look after
// that change turns it to the clock and starts the beat again.
struct SpinnerTurn {
  std::vector<UIActivityIndicatorView*> turning;
  TimerRef beat;
  // Alive while a look is posted: one look answers every change before it.
  std::weak_ptr<int> lookPosted;

  static SpinnerTurn& shared() {
    // Never destroyed: screens held by globals may let their spinners go after static destruction.
    static SpinnerTurn* t = new SpinnerTurn;
    return *t;
  }
  SpinnerTurn() {
    ViewRegistry::addChangeListener([this] {
      if (!turning.empty() && !beating()) lookSoon();
    });
  }
  bool beating() const { return beat && beat->isValid(); }
  void join(UIActivityIndicatorView* v) {
    turning.push_back(v);
    if (!beating() && v->onScreen()) startBeat();
  }
  void leave(UIActivityIndicatorView* v) {
    std::erase(turning, v);
    if (turning.empty()) stopBeat();
  }
  void startBeat() {
    // A repeating beat, not a one-shot timer: a driver waiting for "no timer due" is not held by it.
    beat = RunLoop::main().scheduleTimer(1.0 / UIActivityIndicatorView::kStepsPerSecond, true, [this] {
      if (!turnAll()) stopBeat();
    });
  }
  void stopBeat() {
    if (beat) beat->invalidate();
    beat.reset();
  }
  // Every turning spinner to the step the clock says; true when one of them is on screen.
  bool turnAll() {
    // Turning draws nothing at once (a redraw is only asked for), but stay safe against a spinner
    // stopped from a listener.
    bool shown = false;
    std::vector<UIActivityIndicatorView*> now = turning;
    for (UIActivityIndicatorView* s : now)
      if (std::find(turning.begin(), turning.end(), s) != turning.end()) shown = s->turn() || shown;
    return shown;
  }
  // A change is heard before it is complete (a view shown is still hidden then): the look comes on
  // the next pass of the loop, and it asks for no timer.
  void lookSoon() {
    if (!lookPosted.expired()) return;
    auto posted = std::make_shared<int>(0);
    lookPosted = posted;
    RunLoop::main().post([this, posted] {
      if (!turning.empty() && !beating() && turnAll()) startBeat();
    });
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
  // Shown first, so that the turn sees whether it is on screen.
  setHidden(false);
  if (!animating_) {
    animating_ = true;
    // The turn goes on from the spoke shown, so a restart does not jump.
    startedAt_ = RunLoop::main().now() - static_cast<double>(step_) / kStepsPerSecond;
    SpinnerTurn::shared().join(this);
  }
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

bool UIActivityIndicatorView::turn() {
  // Counted from the clock, not from the beats: a late beat on a busy machine catches up, and the
  // virtual clock gives the same spoke at the same time on every run. Rounded, since the beat's
  // times are sums of twelfths.
  const long steps = std::max(0L, std::lround((RunLoop::main().now() - startedAt_) * kStepsPerSecond));
  step_ = static_cast<int>(steps % kSpokes);
  const bool shown = onScreen();
  if (step_ != drawnStep_ && shown) setNeedsDisplay();
  return shown;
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
