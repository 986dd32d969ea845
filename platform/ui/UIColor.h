#pragma once
// Colours as the screens name them. A grey level is kept as equal red, green and blue, so every colour
// has readable components (an underline takes its colour from a label's text colour).

#include "platform/graphics/Canvas.h"

namespace platform {

class UIColor {
 public:
  constexpr UIColor() = default;
  constexpr UIColor(double r, double g, double b, double a = 1) : r_(r), g_(g), b_(b), a_(a) {}

  static constexpr UIColor colorWithRed(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static constexpr UIColor colorWithWhite(double white, double a = 1) { return {white, white, white, a}; }
  static constexpr UIColor clearColor() { return {0, 0, 0, 0}; }
  static constexpr UIColor blackColor() { return {0, 0, 0, 1}; }
  static constexpr UIColor whiteColor() { return {1, 1, 1, 1}; }
  static constexpr UIColor grayColor() { return {0.5, 0.5, 0.5, 1}; }
  static constexpr UIColor lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static constexpr UIColor darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
  static constexpr UIColor redColor() { return {1, 0, 0, 1}; }
  static constexpr UIColor blueColor() { return {0, 0, 1, 1}; }
  // The table selection's blue.
  static constexpr UIColor selectionBlueColor() { return {0.02, 0.44, 0.91, 1}; }

  double red() const { return r_; }
  double green() const { return g_; }
  double blue() const { return b_; }
  double alpha() const { return a_; }
  UIColor colorWithAlphaComponent(double a) const { return {r_, g_, b_, a}; }
  bool isClear() const { return a_ <= 0; }

  Color toColor() const { return {r_, g_, b_, a_}; }
  bool operator==(const UIColor&) const = default;

 private:
  double r_ = 0, g_ = 0, b_ = 0, a_ = 1;
};

}  // namespace platform
