#pragma once

#include "platform/ui/TextMetrics.h"

namespace platform {

// The pango measure of the DejaVu faces, the one the drawing uses.
class PangoTextMetrics : public TextMetrics {
 public:
  CGSize sizeWithFont(const std::string& text, const UIFont& font) override;
  CGSize sizeWithFont(const std::string& text, const UIFont& font, CGSize constrained, UILineBreakMode mode) override;
  CGSize sizeWithFont(const std::string& text, const UIFont& font, float width, UILineBreakMode mode) override;
  double lineHeight(const UIFont& font) override;
};

}  // namespace platform
