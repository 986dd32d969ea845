/*
 * Lays out a row of bar items and draws the bar's background. Each layout pass removes the views
 * placed by the previous pass and makes new buttons for plain items. Fixed spaces, custom views
 * and buttons use their own widths, and flexible spaces split whatever width is left. One
 * process-wide draw hook can take over the background of every toolbar.
 */
#include "platform/ui/UIToolbar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/BarItemButton.h"

namespace platform {

namespace {
// The hook lives in a function-local static, so it is shared by all toolbars and is empty until
// set.
UIToolbar::DrawHook& hook() {
  static UIToolbar::DrawHook h;
  return h;
}
}  // namespace

void UIToolbar::setDrawHook(DrawHook h) { hook() = std::move(h); }

UIToolbar::UIToolbar(CGRect frame) : UIView(frame) {
  // A frame given no positive height gets the bar's standard height of 44.
  if (frame.size.height <= 0) setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, 44));
}

// The animated flag is ignored; the new items are laid out on the next layout pass.
void UIToolbar::setItems(std::vector<UIBarButtonItemPtr> items, bool) {
  items_ = std::move(items);
  setNeedsLayout();
}

void UIToolbar::setTintColor(UIColor c) {
  tint_ = c;
  setNeedsDisplay();
  // Layout is redone as well as drawing, because the buttons are built with the tint at layout
  // time.
  setNeedsLayout();
}

void UIToolbar::layoutSubviews() {
  // Views placed by the last pass are taken off first, so buttons never pile up across passes.
  for (auto& v : shown_) v->removeFromSuperview();
  shown_.clear();
  const CGSize size = bounds().size;
  std::vector<float> widths;
  std::vector<UIViewPtr> views;
  float used = 0;
  int flexible = 0;
  for (auto& item : items_) {
    UIViewPtr v;
    float w = 0;
    if (item->isFlexibleSpace()) {
      ++flexible;
    } else if (item->isFixedSpace()) {
      w = item->width();
    } else if (item->customView()) {
      v = item->customView();
      w = v->frame().size.width;
    } else {
      auto b = std::make_shared<BarItemButton>(item, tint_, false);
      w = b->preferredWidth();
      v = b;
    }
    widths.push_back(w);
    views.push_back(v);
    used += w;
  }
  const float gap = 6;
  // Width left after the items and a 6-point gap before, between and after them. For 320 points,
  // two 60-point buttons and one flexible space: 320 - 120 - 6*4 = 176 for the flexible space, so
  // the buttons sit at x 6 and 254.
  float spare = std::max(0.0f, size.width - used - gap * static_cast<float>(items_.size() + 1));
  float x = gap;
  for (size_t i = 0; i < items_.size(); ++i) {
    // With no flexible spaces, the divisor is kept at 1 and the spare width simply stays at the
    // right end.
    float w = items_[i]->isFlexibleSpace() ? spare / static_cast<float>(std::max(1, flexible)) : widths[i];
    if (views[i]) {
      // A custom view with a positive height keeps that height, capped at the bar's height; other
      // views get the bar height less 6. On a 44-point bar that is 38, centred at y = floor(3) =
      // 3.
      float h = std::min(views[i]->frame().size.height > 0 && items_[i]->customView() ? views[i]->frame().size.height
                                                                                    : size.height - 6,
                         size.height);
      views[i]->setFrame(CGRectMake(x, std::floor((size.height - h) / 2), w, h));
      addSubview(views[i]);
      shown_.push_back(views[i]);
    }
    x += w + gap;
  }
}

void UIToolbar::drawRect(Canvas& c, CGRect) {
  // A hook returning true has drawn the whole background, so the default gradient is skipped.
  if (hook() && hook()(*this, c)) return;
  const CGSize b = bounds().size;
  for (int i = 0; i < static_cast<int>(b.height); ++i) {
    // Each row is the tint scaled from 1.12 at the top down to about 0.87 at the bottom, with each
    // channel capped at 1.
    double k = 1.12 - 0.25 * i / std::max(1.0f, b.height);
    c.fillRect(0, i, b.width, 1,
               {std::min(1.0, tint_.red() * k), std::min(1.0, tint_.green() * k), std::min(1.0, tint_.blue() * k), 1});
  }
  // A dark one-point line is drawn along the top edge.
  c.fillRect(0, 0, b.width, 1, {0.18, 0.22, 0.28, 1});
}

}  // namespace platform
