#pragma once
// How big a text is when laid out: the one question layout code asks of fonts. It sits behind this
// interface so that tests measure with a deterministic font while the program measures with pango.

#include <string>

#include "platform/ui/UIKitTypes.h"

namespace platform {

class UIFont;

enum UILineBreakMode {
  UILineBreakModeWordWrap = 0,
  UILineBreakModeCharacterWrap = 1,
  UILineBreakModeClip = 2,
  UILineBreakModeHeadTruncation = 3,
  UILineBreakModeTailTruncation = 4,
  UILineBreakModeMiddleTruncation = 5,
};

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // One line, unbounded.
  virtual CGSize sizeWithFont(const std::string& text, const UIFont& font) = 0;
  // Wrapped (or truncated) inside the size; the height never exceeds it.
  virtual CGSize sizeWithFont(const std::string& text, const UIFont& font, CGSize constrained,
                              UILineBreakMode mode) = 0;
  // One line at most `width` wide, truncated by the mode.
  virtual CGSize sizeWithFont(const std::string& text, const UIFont& font, float width, UILineBreakMode mode) = 0;
  virtual double lineHeight(const UIFont& font) = 0;

  // The metrics in use (pango unless a test installed others).
  static TextMetrics& current();
  // Installs metrics (not owned); null goes back to pango.
  static void setCurrent(TextMetrics* metrics);
};

}  // namespace platform
