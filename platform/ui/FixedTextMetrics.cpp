/*
 * Measures text as if every UTF-16 unit had the same advance (advance_ × point size) and every
 * line the same height (line_ × point size), so results can be worked by hand. The one-line forms
 * multiply the unit count, and the constrained form wraps greedily at spaces and newlines.
 */
#include "platform/ui/FixedTextMetrics.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/Strings.h"
#include "platform/ui/UIFont.h"

namespace platform {

CGSize FixedTextMetrics::sizeWithFont(const std::string& text, const UIFont& font) {
  // With the defaults at 12 points, "Hello" is 5 × 6 = 30 wide and 15 high.
  double w = advance_ * font.pointSize() * static_cast<double>(utf16Length(text));
  return {static_cast<float>(w), static_cast<float>(lineHeight(font))};
}

CGSize FixedTextMetrics::sizeWithFont(const std::string& text, const UIFont& font, CGSize constrained,
                                      UILineBreakMode mode) {
  const double cw = advance_ * font.pointSize(), lh = lineHeight(font);
  // Clip and the truncation modes stay on one line with the width capped.
  if (mode >= UILineBreakModeClip) {
    return {static_cast<float>(std::min<double>(cw * utf16Length(text), constrained.width)), static_cast<float>(lh)};
  }
  // Greedy word wrap over UTF-16 units; a word longer than a line is broken inside.
  const std::u16string s = toUtf16(text);
  // At least one unit per line, so a very narrow width still moves forward; width 100 at 6 per
  // unit gives 16.
  const size_t perLine = std::max<size_t>(1, static_cast<size_t>(std::floor(constrained.width / cw)));
  size_t lines = 1, col = 0, widest = 0, i = 0;
  while (i < s.size()) {
    if (s[i] == u'\n') {
      widest = std::max(widest, col);
      ++lines, col = 0, ++i;
      continue;
    }
    size_t j = i;
    while (j < s.size() && s[j] != u' ' && s[j] != u'\n') ++j;
    size_t word = j - i;
    // If the word plus its separating space does not fit after text already on the line, the word
    // starts a new line.
    if (col > 0 && col + 1 + word > perLine) {
      widest = std::max(widest, col);
      ++lines, col = 0;
    } else if (col > 0) {
      ++col;
    }
    // A word longer than a line fills whole lines; with 16 per line, a 40-unit word adds two lines
    // and leaves 8 units in col.
    while (word > perLine) {
      ++lines, word -= perLine;
      widest = perLine;
    }
    col += word;
    i = j;
    // Only one space is consumed here, and each further space becomes an empty word that adds one
    // column.
    if (i < s.size() && s[i] == u' ') ++i;
  }
  widest = std::max(widest, col);
  double h = lines * lh;
  // The height is cut to the whole lines that fit; a height of 0 means no limit.
  if (constrained.height > 0) h = std::min(h, std::floor(constrained.height / lh) * lh);
  return {static_cast<float>(widest * cw), static_cast<float>(h)};
}

// The mode is ignored: the width is only capped.
CGSize FixedTextMetrics::sizeWithFont(const std::string& text, const UIFont& font, float width, UILineBreakMode) {
  double w = advance_ * font.pointSize() * static_cast<double>(utf16Length(text));
  return {static_cast<float>(std::min<double>(w, width)), static_cast<float>(lineHeight(font))};
}

double FixedTextMetrics::lineHeight(const UIFont& font) { return line_ * font.pointSize(); }

}  // namespace platform
