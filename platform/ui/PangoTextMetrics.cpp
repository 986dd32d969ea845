/*
 * Answers TextMetrics by laying the text out with Canvas::measureText on the font's drawing font.
 * Widths are then clamped to the limit given, and heights are kept at least one line tall.
 */
#include "platform/ui/PangoTextMetrics.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/UIFont.h"

namespace platform {

namespace {
// Converts by number, so each mode maps to the TextWrap with the same integer value.
TextWrap wrapFor(UILineBreakMode mode) { return static_cast<TextWrap>(static_cast<int>(mode)); }
}  // namespace

CGSize PangoTextMetrics::sizeWithFont(const std::string& text, const UIFont& font) {
  TextSize s = Canvas::measureText(text, font.toFont());
  // Even empty text is reported as at least one line high.
  return {static_cast<float>(s.width), static_cast<float>(std::max<double>(s.height, lineHeight(font)))};
}

CGSize PangoTextMetrics::sizeWithFont(const std::string& text, const UIFont& font, CGSize constrained,
                                      UILineBreakMode mode) {
  TextLayout layout;
  layout.wrap = wrapFor(mode);
  double lh = lineHeight(font);
  // Truncating modes keep to one line; wrapping ones to as many as the height holds.
  if (mode >= UILineBreakModeHeadTruncation) layout.maxLines = 1;
  TextSize s = Canvas::measureText(text, font.toFont(), constrained.width, layout);
  // A constrained height of 0 means no limit, which is stood in for by 1e9.
  float h = static_cast<float>(std::min<double>(std::max(s.height, lh), constrained.height > 0 ? constrained.height : 1e9));
  // When the constrained height cannot hold one line, the height is 0; for example, a 10-unit
  // limit with 15-unit lines gives 0.
  if (constrained.height > 0 && h < lh) h = 0;
  return {static_cast<float>(std::min<double>(s.width, constrained.width)), h};
}

CGSize PangoTextMetrics::sizeWithFont(const std::string& text, const UIFont& font, float width, UILineBreakMode mode) {
  TextLayout layout;
  // Since one line is forced, the wrapping modes measure as Clip.
  layout.wrap = mode == UILineBreakModeWordWrap || mode == UILineBreakModeCharacterWrap ? TextWrap::Clip : wrapFor(mode);
  layout.maxLines = 1;
  TextSize s = Canvas::measureText(text, font.toFont(), width, layout);
  return {static_cast<float>(std::min<double>(s.width, width)), static_cast<float>(std::max(s.height, lineHeight(font)))};
}

double PangoTextMetrics::lineHeight(const UIFont& font) {
  // The height of a sample that has both a tall and a descending letter, rounded up.
  return std::ceil(Canvas::measureText("Ay", font.toFont()).height);
}

}  // namespace platform
