#pragma once
// Touches as views receive them: one record per finger, and the event that carries every finger on
// the screen. The window turns the mouse into these (a drag pans, a double click has tap count 2, the
// wheel pinches); tests build them by hand and hand them to the view without any window.

#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform {

enum class UITouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct UITouch {
  Point location;          // in the receiving view's coordinates (points)
  Point previousLocation;  // where the finger was at the previous event; the location when it began
  int tapCount = 1;        // 2 for the second tap of a double tap
  double timestamp = 0;    // seconds on the run loop's clock
  UITouchPhase phase = UITouchPhase::Began;
};

struct UIEvent {
  // Every finger on the screen, the changed ones included, in the order they touched down.
  std::vector<UITouch> allTouches;
  double timestamp = 0;
};

// What a view that takes touches implements. `touches` are the ones whose phase this call reports;
// a cancelled touch arrives through touchesCancelled, which by default ends it.
class UIResponder {
 public:
  virtual ~UIResponder() = default;
  virtual void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) {
    (void)touches;
    (void)event;
  }
  virtual void touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) {
    (void)touches;
    (void)event;
  }
  virtual void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
    (void)touches;
    (void)event;
  }
  virtual void touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) {
    touchesEnded(touches, event);
  }
};

}  // namespace platform
