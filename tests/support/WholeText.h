#pragma once
// Whether a label shows its whole text, measured as it is drawn (pango and the DejaVu faces): one
// line fitting its width and a line's height, or, with more lines allowed, every wrapped line within
// its frame. Cut ("Инфор…") and clipped texts fail with what they need and what they have.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/PangoTextMetrics.h"
#include "platform/ui/UILabel.h"

namespace uitest {

inline ::testing::AssertionResult showsWhole(const platform::UILabel& label) {
  using namespace platform;
  PangoTextMetrics metrics;
  const UIFont font = label.fittedFont();
  const CGSize room = label.bounds().size;
  const double line = metrics.lineHeight(font);
  // Half a point either way is rounding, not a cut.
  constexpr double kSlack = 0.5;
  CGSize need = metrics.sizeWithFont(label.text(), font);
  int lines = 1;
  if (label.numberOfLines() != 1 && need.width > room.width + kSlack) {
    need = metrics.sizeWithFont(label.text(), font, CGSizeMake(room.width, 1e6f), UILineBreakModeWordWrap);
    lines = static_cast<int>(std::lround(need.height / line));
  }
  const double height = std::max<double>(need.height, line);
  if (need.width <= room.width + kSlack && height <= room.height + kSlack &&
      (label.numberOfLines() == 0 || lines <= label.numberOfLines()))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << label.text() << "\" needs " << need.width << " x " << height << " in "
                                       << lines << " line(s) of " << label.numberOfLines() << ", has " << room.width
                                       << " x " << room.height;
}

}  // namespace uitest
