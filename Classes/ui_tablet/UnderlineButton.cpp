/*
 * Computes where a link-styled button's underline goes and draws it under the title.
 */
#include "ui_tablet/UnderlineButton.h"

#include "platform/ui/TextMetrics.h"

using namespace platform;

std::pair<CGPoint, CGPoint> UnderlineButton::underline() const {
  const CGRect b = bounds();
  UILabel* label = titleLabel();
  float w = TextMetrics::current()
                .sizeWithFont(label->text(), label->font(), b.size.width, UILineBreakModeTailTruncation)
                .width;
  // The rule is centred on the label's centre. A title 200 points wide centred at x 130 gives ends
  // at 30 and 230.
  float cx = label->center().x;
  float y = b.size.height - 1.0f;
  return {CGPointMake(cx - 0.5f * w, y), CGPointMake(cx + 0.5f * w, y)};
}

void UnderlineButton::drawRect(Canvas& canvas, CGRect rect) {
  auto [from, to] = underline();
  UIColor c = titleLabel()->textColor();
  // The rule is stroked before the button draws itself, using the title colour with its alpha
  // forced to 1.
  canvas.strokeLine(from.x, from.y, to.x, to.y, 1.0, {c.red(), c.green(), c.blue(), 1.0});
  UIButton::drawRect(canvas, rect);
}
