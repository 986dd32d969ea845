#pragma once
// The spinner: twelve spokes, white (large or small) or grey. Hidden while stopped when
// hidesWhenStopped (the default).
//
// While it animates, the bright spoke moves one place about every twelfth of a second, on the run
// loop's clock (the virtual one headless, so that pictures repeat). All turning spinners share one
// repeating timer, which exists only while one of them turns on screen; a spinner that is not on
// screen keeps its place in the turn but asks for no drawing and no timer, and turns again, in step
// with the clock, once a change brings it back on screen.

#include "platform/ui/UIView.h"

namespace platform {

enum UIActivityIndicatorViewStyle {
  UIActivityIndicatorViewStyleWhiteLarge = 0,
  UIActivityIndicatorViewStyleWhite = 1,
  UIActivityIndicatorViewStyleGray = 2,
};

class UIActivityIndicatorView : public UIView {
 public:
  explicit UIActivityIndicatorView(UIActivityIndicatorViewStyle style = UIActivityIndicatorViewStyleWhite);
  UIActivityIndicatorView(CGRect frame, UIActivityIndicatorViewStyle style);
  ~UIActivityIndicatorView() override;
  std::string className() const override { return "UIActivityIndicatorView"; }

  UIActivityIndicatorViewStyle activityIndicatorViewStyle() const { return style_; }
  void setActivityIndicatorViewStyle(UIActivityIndicatorViewStyle s);
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool on);

  // The spokes turn this many steps a second, one place a step.
  static constexpr int kStepsPerSecond = 12;
  static constexpr int kSpokes = 12;
  // Which spoke is the bright one now (0 to 11, clockwise from three o'clock).
  int brightSpoke() const;

  void drawRect(Canvas& canvas, CGRect rect) override;

 private:
  friend struct SpinnerTurn;
  // On the shared beat: the step the clock says, and a redraw when it shows something new; true
  // when it is on screen.
  bool turn();
  // In a window, not hidden or faded out with what holds it, and not cut away by it.
  bool onScreen() const;

  UIActivityIndicatorViewStyle style_;
  bool animating_ = false;
  bool hidesWhenStopped_ = true;
  double startedAt_ = 0;
  int step_ = 0;       // steps since the start, modulo the spokes
  int drawnStep_ = 0;  // the step the kept picture shows
};

}  // namespace platform
