/*
 * PointSize divides the 21-point base by a scale. The scale is first the text's width spread over
 * all the lines. When the text is wider than one line, the height of the lines it needs can raise
 * the scale. The result is floored at 12. Fit measures the text in the base font with the current
 * TextMetrics.
 */
#include "ui_phone/FontFitting.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextMetrics.h"

int FontFitting::PointSize(double width, double lineHeight, double labelWidth, double labelHeight, int lines) {
  // A label without a size or lines has nothing to fit into: the smallest size is the honest answer.
  if (labelWidth <= 0 || labelHeight <= 0) return kMinimumSize;
  lines = std::max(lines, 1);
  // Example: text 300 wide, line height 25, label 150 x 50, 2 lines. The width gives scale 1. The
  // text needs 2 lines, so (2·25+4)/50 = 1.08, and the size is int(21/1.08) = 19.
  double scale = std::max(1.0, width / (lines * labelWidth));
  if (width > labelWidth) {
    const int n = std::min(static_cast<int>(std::ceil(width / labelWidth)), lines);
    scale = std::max(scale, (n * lineHeight + 4) / labelHeight);
  }
  const int size = static_cast<int>(kBaseSize / scale);
  return std::max(size, kMinimumSize);
}

platform::UIFont FontFitting::Fit(const std::string& text, bool bold, double labelWidth, double labelHeight, int lines) {
  const platform::UIFont base(kBaseSize, bold);
  auto& metrics = platform::TextMetrics::current();
  const platform::CGSize size = metrics.sizeWithFont(text, base);
  return base.fontWithSize(PointSize(size.width, metrics.lineHeight(base), labelWidth, labelHeight, lines));
}
