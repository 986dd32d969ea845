#pragma once
// The mouse as a finger, for windows on a desktop: pressing, dragging and releasing the button is
// one touch (a drag pans), the window system's click count is the tap count (a double click is a
// double tap), and each wheel step is a short two-finger pinch about the pointer.

#include "platform/ui/Touch.h"

namespace platform {

class MouseTouches {
 public:
  // How far apart a wheel step moves the two fingers, in points.
  static constexpr float kPinchPerStep = 25.0f;

  explicit MouseTouches(UIResponder& target) : target_(target) {}

  void mouseDown(Point p, int clicks, double time);
  // Moves without the button down are no touch and are ignored.
  void mouseMove(Point p, double time);
  void mouseUp(Point p, double time);
  // steps > 0 (away from the user) widens the fingers, < 0 narrows them.
  void wheel(Point p, float steps, double time);

  bool buttonDown() const { return down_; }

 private:
  void send(UITouchPhase phase, Point p, double time);

  UIResponder& target_;
  bool down_ = false;
  UITouch touch_;
};

}  // namespace platform
