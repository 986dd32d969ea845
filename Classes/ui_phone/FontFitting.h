#pragma once
// How big a name may be drawn in a label of a few lines (the map bubble, the address and point rows
// of both devices): from 21 points down, never below 12.

#include <string>

#include "platform/ui/UIFont.h"

class FontFitting {
 public:
  static constexpr double kBaseSize = 21;
  static constexpr int kMinimumSize = 12;

  // The whole point size for a text that measures `width` x `lineHeight` on one line in the base
  // font, in a label `labelWidth` x `labelHeight` of `lines` lines.
  static int PointSize(double width, double lineHeight, double labelWidth, double labelHeight, int lines);

  // Measures `text` in the base font (bold or not) with the text metrics in use and fits it.
  static platform::UIFont Fit(const std::string& text, bool bold, double labelWidth, double labelHeight, int lines);
};
