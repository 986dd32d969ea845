#pragma once
// A deterministic font for tests: every character (UTF-16 unit) is advance x point size wide, every
// line lineFactor x point size high, words wrap at spaces. Results can be computed by hand.

#include "platform/ui/TextMetrics.h"

namespace platform {

class FixedTextMetrics : public TextMetrics {
 public:
  explicit FixedTextMetrics(double advance = 0.5, double lineFactor = 1.25) : advance_(advance), line_(lineFactor) {}

  CGSize sizeWithFont(const std::string& text, const UIFont& font) override;
  CGSize sizeWithFont(const std::string& text, const UIFont& font, CGSize constrained, UILineBreakMode mode) override;
  CGSize sizeWithFont(const std::string& text, const UIFont& font, float width, UILineBreakMode mode) override;
  double lineHeight(const UIFont& font) override;

 private:
  double advance_, line_;
};

// Installs a FixedTextMetrics for its lifetime (tests).
class ScopedFixedTextMetrics {
 public:
  explicit ScopedFixedTextMetrics(double advance = 0.5, double lineFactor = 1.25) : metrics_(advance, lineFactor) {
    TextMetrics::setCurrent(&metrics_);
  }
  ~ScopedFixedTextMetrics() { TextMetrics::setCurrent(nullptr); }
  ScopedFixedTextMetrics(const ScopedFixedTextMetrics&) = delete;
  ScopedFixedTextMetrics& operator=(const ScopedFixedTextMetrics&) = delete;

 private:
  FixedTextMetrics metrics_;
};

}  // namespace platform
