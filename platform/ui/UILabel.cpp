/*
 * Draws a block of text vertically centred in the bounds, using the current text metrics.
 * fittedFont chooses the size, textRect the block's height, and drawRect maps alignment and break
 * mode onto the canvas's text layout, drawing any shadow before the text. Every setter marks the
 * view for redraw; setText and setHighlighted skip values that do not change.
 */
#include "platform/ui/UILabel.h"

#include <algorithm>
#include <cmath>

namespace platform {

UILabel::UILabel(CGRect frame) : UIView(frame) { setUserInteractionEnabled(false); }

void UILabel::setText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  setNeedsDisplay();
}
void UILabel::setFont(UIFont font) {
  font_ = font;
  setNeedsDisplay();
}
void UILabel::setTextColor(UIColor c) {
  color_ = c;
  setNeedsDisplay();
}
void UILabel::setHighlightedTextColor(UIColor c) {
  highlightedColor_ = c;
  setNeedsDisplay();
}
void UILabel::setHighlighted(bool on) {
  if (on == highlighted_) return;
  highlighted_ = on;
  setNeedsDisplay();
}
void UILabel::setTextAlignment(UITextAlignment a) {
  align_ = a;
  setNeedsDisplay();
}
void UILabel::setNumberOfLines(int n) {
  // Negative counts become 0, which means no line limit.
  lines_ = std::max(0, n);
  setNeedsDisplay();
}
void UILabel::setLineBreakMode(UILineBreakMode m) {
  breakMode_ = m;
  setNeedsDisplay();
}
void UILabel::setAdjustsFontSizeToFitWidth(bool on) {
  adjusts_ = on;
  setNeedsDisplay();
}
void UILabel::setMinimumFontSize(double s) {
  minimumSize_ = s;
  setNeedsDisplay();
}
void UILabel::setShadowColor(UIColor c) {
  shadow_ = c;
  setNeedsDisplay();
}
void UILabel::setShadowOffset(CGSize s) {
  shadowOffset_ = s;
  setNeedsDisplay();
}
void UILabel::setEnabled(bool on) {
  enabled_ = on;
  setNeedsDisplay();
}

UIFont UILabel::fittedFont() const {
  // Shrinking applies only to non-empty single-line text with adjusting switched on.
  if (!adjusts_ || lines_ != 1 || text_.empty()) return font_;
  TextMetrics& m = TextMetrics::current();
  const float w = bounds().size.width;
  UIFont f = font_;
  // With no minimum set, the floor is the font's own size, so nothing shrinks.
  double floorSize = minimumSize_ > 0 ? minimumSize_ : font_.pointSize();
  while (m.sizeWithFont(text_, f).width > w && f.pointSize() - 1 >= floorSize) f = f.fontWithSize(f.pointSize() - 1);
  return f;
}

CGRect UILabel::textRect() const {
  TextMetrics& m = TextMetrics::current();
  const CGSize b = bounds().size;
  UIFont f = fittedFont();
  double lh = m.lineHeight(f);
  float h;
  if (lines_ == 1) {
    h = static_cast<float>(lh);
  } else {
    // A limit of n lines caps the height at n line heights; 0 lets the bounds decide.
    float maxH = lines_ > 0 ? static_cast<float>(lh * lines_) : b.height;
    h = m.sizeWithFont(text_, f, CGSizeMake(b.width, std::min(maxH, b.height)), UILineBreakModeWordWrap).height;
    // The block is at least one line high, even when the measured text is shorter.
    h = std::max<float>(h, static_cast<float>(lh));
  }
  // Never taller than the bounds, so the centring offset below cannot go negative.
  h = std::min(h, b.height);
  return CGRectMake(0, std::floor((b.height - h) / 2), b.width, h);
}

void UILabel::drawRect(Canvas& canvas, CGRect) {
  if (text_.empty()) return;
  UIFont f = fittedFont();
  CGRect r = textRect();
  TextLayout layout;
  layout.align = static_cast<TextAlignment>(align_);
  layout.maxLines = lines_;
  // A multi-line label wraps by words and truncates the last line the way its mode says.
  layout.wrap = lines_ == 1 ? static_cast<TextWrap>(breakMode_)
                            : (breakMode_ <= UILineBreakModeCharacterWrap ? static_cast<TextWrap>(breakMode_)
                                                                           : TextWrap::TruncateTail);
  // A single-line label in a wrapping mode clips its text instead of wrapping it.
  if (lines_ == 1 && (breakMode_ == UILineBreakModeWordWrap || breakMode_ == UILineBreakModeCharacterWrap))
    layout.wrap = TextWrap::Clip;
  // With no line limit, as many whole lines as fit the block are allowed, and at least one. A line
  // height below 1 counts as 1, so the division never divides by zero.
  if (lines_ == 0) layout.maxLines = std::max(1, static_cast<int>(r.size.height / std::max(1.0, f.lineHeight())));
  // Pango draws a little taller than the line: give it room below.
  float extra = f.pointSize() * 0.4f;
  // The shadow is drawn first so the text covers it.
  if (!shadow_.isClear())
    canvas.drawText(text_, r.origin.x + shadowOffset_.width, r.origin.y + shadowOffset_.height, r.size.width,
                    r.size.height + extra, f.toFont(), shadow_.toColor(), layout);
  UIColor c = highlighted_ ? highlightedColor_ : color_;
  // Disabled text keeps its colour but at 45% of its alpha.
  if (!enabled_) c = c.colorWithAlphaComponent(c.alpha() * 0.45);
  canvas.drawText(text_, r.origin.x, r.origin.y, r.size.width, r.size.height + extra, f.toFont(), c.toColor(), layout);
}

}  // namespace platform
