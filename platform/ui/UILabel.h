#pragma once
// A text on the screen: font, colour, alignment, a line limit (0: as many as fit), truncation, and
// shrinking a one-line text down to a minimum size to fit the width. Takes no touches by default.

#include <string>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIView.h"

namespace platform {

enum UITextAlignment { UITextAlignmentLeft = 0, UITextAlignmentCenter = 1, UITextAlignmentRight = 2 };

class UILabel : public UIView {
 public:
  explicit UILabel(CGRect frame = {});
  std::string className() const override { return "UILabel"; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const UIFont& font() const { return font_; }
  void setFont(UIFont font);
  UIColor textColor() const { return color_; }
  void setTextColor(UIColor c);
  UIColor highlightedTextColor() const { return highlightedColor_; }
  void setHighlightedTextColor(UIColor c);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on);
  UITextAlignment textAlignment() const { return align_; }
  void setTextAlignment(UITextAlignment a);
  int numberOfLines() const { return lines_; }
  void setNumberOfLines(int n);
  UILineBreakMode lineBreakMode() const { return breakMode_; }
  void setLineBreakMode(UILineBreakMode m);
  bool adjustsFontSizeToFitWidth() const { return adjusts_; }
  void setAdjustsFontSizeToFitWidth(bool on);
  double minimumFontSize() const { return minimumSize_; }
  void setMinimumFontSize(double s);
  UIColor shadowColor() const { return shadow_; }
  void setShadowColor(UIColor c);
  CGSize shadowOffset() const { return shadowOffset_; }
  void setShadowOffset(CGSize s);
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on);

  // The font the text is drawn in: shrunk toward minimumFontSize when it must fit a single line.
  UIFont fittedFont() const;
  // Where the text block sits inside the bounds (vertically centred).
  CGRect textRect() const;

  void drawRect(Canvas& canvas, CGRect rect) override;
  std::string visibleText() const override { return text_; }

 private:
  std::string text_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor color_ = UIColor::blackColor();
  UIColor highlightedColor_ = UIColor::whiteColor();
  bool highlighted_ = false;
  UITextAlignment align_ = UITextAlignmentLeft;
  int lines_ = 1;
  UILineBreakMode breakMode_ = UILineBreakModeTailTruncation;
  bool adjusts_ = false;
  double minimumSize_ = 0;
  UIColor shadow_ = UIColor::clearColor();
  CGSize shadowOffset_{0, -1};
  bool enabled_ = true;
};

}  // namespace platform
