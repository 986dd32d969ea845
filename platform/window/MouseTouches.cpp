/*
 * Turns mouse events into touches for one responder. mouseDown, mouseMove and mouseUp drive a
 * single stored touch through send(), which keeps its previous location, timestamp and phase
 * current; down_ keeps Began, Moved and Ended in order. wheel() sends a whole two-finger Began,
 * Moved, Ended sequence of its own.
 */
#include "platform/window/MouseTouches.h"

namespace platform {

void MouseTouches::send(UITouchPhase phase, Point p, double time) {
  // A new touch starts with its previous location equal to where it began.
  touch_.previousLocation = phase == UITouchPhase::Began ? p : touch_.location;
  touch_.location = p;
  touch_.timestamp = time;
  touch_.phase = phase;
  UIEvent event;
  event.allTouches = {touch_};
  event.timestamp = time;
  switch (phase) {
    case UITouchPhase::Began: target_.touchesBegan(event.allTouches, event); break;
    case UITouchPhase::Moved: target_.touchesMoved(event.allTouches, event); break;
    // Ended and any other phase end the touch.
    default: target_.touchesEnded(event.allTouches, event); break;
  }
}

void MouseTouches::mouseDown(Point p, int clicks, double time) {
  // A press while one is held (a second button) changes nothing.
  if (down_) return;
  down_ = true;
  // A click count below 1 still counts as one tap.
  touch_.tapCount = clicks < 1 ? 1 : clicks;
  send(UITouchPhase::Began, p, time);
}

void MouseTouches::mouseMove(Point p, double time) {
  if (!down_ || (p.x == touch_.location.x && p.y == touch_.location.y)) return;
  send(UITouchPhase::Moved, p, time);
}

void MouseTouches::mouseUp(Point p, double time) {
  if (!down_) return;
  // A release away from the last position first moves the touch there, so it ends where it was
  // released.
  if (p.x != touch_.location.x || p.y != touch_.location.y) send(UITouchPhase::Moved, p, time);
  down_ = false;
  send(UITouchPhase::Ended, p, time);
}

void MouseTouches::wheel(Point p, float steps, double time) {
  // Not in the middle of a drag: one finger cannot also pinch.
  if (down_ || steps == 0) return;
  const float half = 50.0f;
  // Each finger starts 50 points from the pointer: 2 steps give 50 + 25 = 75 per side, and -4
  // steps give 0, raised to 1.
  float grown = half + steps * kPinchPerStep / 2;
  if (grown < 1.0f) grown = 1.0f;  // the fingers never cross
  UIEvent event;
  event.timestamp = time;
  UITouch a, b;
  a.timestamp = b.timestamp = time;
  a.location = a.previousLocation = {p.x - half, p.y};
  b.location = b.previousLocation = {p.x + half, p.y};
  event.allTouches = {a, b};
  target_.touchesBegan(event.allTouches, event);
  a.location = {p.x - grown, p.y};
  b.location = {p.x + grown, p.y};
  a.phase = b.phase = UITouchPhase::Moved;
  event.allTouches = {a, b};
  target_.touchesMoved(event.allTouches, event);
  // Ending fingers report no further movement.
  a.previousLocation = a.location;
  b.previousLocation = b.location;
  a.phase = b.phase = UITouchPhase::Ended;
  event.allTouches = {a, b};
  target_.touchesEnded(event.allTouches, event);
}

}  // namespace platform
