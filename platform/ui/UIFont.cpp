/*
 * Turns font names into a size and weight, and converts them to the drawing layer's Font, whose
 * family is fixed whatever name was asked for.
 */
#include "platform/ui/UIFont.h"

#include "platform/ui/TextMetrics.h"

namespace platform {

UIFont UIFont::fontWithName(const std::string& name, double size) {
  // The search is case-sensitive: a name with "bold" in lower case gives the regular weight.
  return {size, name.find("Bold") != std::string::npos};
}

double UIFont::lineHeight() const { return TextMetrics::current().lineHeight(*this); }

Font UIFont::toFont() const {
  Font f;
  f.family = "DejaVu Sans";
  f.size = size_;
  f.bold = bold_;
  return f;
}

}  // namespace platform
