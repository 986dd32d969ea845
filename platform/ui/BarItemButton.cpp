/*
 * Wraps a UIBarButtonItem in a UIButton that copies the item's title, image and enabled state when
 * it is built. It measures the width the item wants on a bar and paints a tinted background
 * beneath the button's own drawing. A tap calls the item's trigger().
 */
#include "platform/ui/BarItemButton.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextMetrics.h"

namespace platform {

BarItemButton::BarItemButton(UIBarButtonItemPtr item, UIColor tint, bool back)
    : item_(std::move(item)), tint_(tint), back_(back) {
  titleLabel()->setFont(UIFont::boldSystemFontOfSize(12));
  setTitle(item_->title());
  if (item_->image()) setImage(item_->image());
  setEnabled(item_->isEnabled());
  // item_ keeps the item alive as long as this button, so the raw pointer in the handler stays
  // valid.
  UIBarButtonItem* raw = item_.get();
  addTarget(this, [raw](UIControl*) { raw->trigger(); }, UIControlEventTouchUpInside);
}

float BarItemButton::preferredWidth() const {
  // An explicit width wins, then an image's width plus 16, then the title width rounded up plus
  // padding; a 41.3-wide title gives 62, or 68 for a back button.
  if (item_->width() > 0) return item_->width();
  if (item_->image()) return item_->image()->size().width + 16;
  float w = TextMetrics::current().sizeWithFont(item_->title(), titleLabel()->font()).width;
  return std::ceil(w) + (back_ ? 26 : 20);
}

void BarItemButton::drawRect(Canvas& c, CGRect r) {
  const CGSize b = bounds().size;
  if (item_->style() != UIBarButtonItemStylePlain || back_) {
    // A highlighted button is darkened to 70% of the tint instead of 90%.
    double k = isHighlighted() ? 0.7 : 0.9;
    Color fill{tint_.red() * k, tint_.green() * k, tint_.blue() * k, 1};
    // The Done style ignores the tint and uses a fixed blue, darkened the same way.
    if (item_->style() == UIBarButtonItemStyleDone) fill = {0.2 * k, 0.4 * k, 0.85 * k, 1};
    if (back_) {
      // A back button is a pentagon: its point sits at the left middle, and its body starts 10 in
      // and is inset 4 at the top and bottom.
      double pts[] = {0, b.height / 2, 10, 4, b.width - 1, 4, b.width - 1, b.height - 4, 10, b.height - 4};
      c.fillPolygon(pts, 5, fill);
    } else {
      c.fillRoundRect(0.5, 4.5, b.width - 1, b.height - 9, 5, fill);
      c.strokeRoundRect(0.5, 4.5, b.width - 1, b.height - 9, 5, 1, {0, 0, 0, 0.35});
    }
  }
  // The title and image are drawn last, over the fill.
  UIButton::drawRect(c, r);
}

}  // namespace platform
