#pragma once
// Fonts by the names the screens use. Every family maps to DejaVu Sans (regular or bold), the one face
// on the machine that has Cyrillic in both weights.

#include <string>

#include "platform/graphics/Canvas.h"

namespace platform {

class UIFont {
 public:
  UIFont() = default;
  UIFont(double size, bool bold) : size_(size), bold_(bold) {}

  static UIFont systemFontOfSize(double size) { return {size, false}; }
  static UIFont boldSystemFontOfSize(double size) { return {size, true}; }
  // "HelveticaNeue", "HelveticaNeue-Bold", "Helvetica", "Helvetica-Bold", ...: a name with "Bold" in it
  // is the bold weight.
  static UIFont fontWithName(const std::string& name, double size);

  double pointSize() const { return size_; }
  bool isBold() const { return bold_; }
  UIFont fontWithSize(double size) const { return {size, bold_}; }
  // The height of one line of this font (from the text metrics in use).
  double lineHeight() const;

  Font toFont() const;
  bool operator==(const UIFont&) const = default;

 private:
  double size_ = 17;
  bool bold_ = false;
};

}  // namespace platform
