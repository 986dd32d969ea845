/*
 * Lays out and paints a bar for a stack of navigation items. Push, pop, setItems and setTintColor
 * only change state and mark the bar for layout and display. layoutSubviews then rebuilds every
 * button and placed view from the top item, filling the bar from both edges inward and giving the
 * centred space left over to the title. drawRect paints a row-by-row gradient from the tint unless
 * the shared static hook draws the background and returns true.
 */
#include "platform/ui/UINavigationBar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/BarItemButton.h"

namespace platform {

namespace {
// One hook serves every bar; it is held in a function-local static, so it exists on first use, and
// while it is empty every bar draws its default gradient.
UINavigationBar::DrawHook& hook() {
  static UINavigationBar::DrawHook h;
  return h;
}
}  // namespace

void UINavigationBar::setDrawHook(DrawHook h) { hook() = std::move(h); }

UINavigationBar::UINavigationBar(CGRect frame) : UIView(frame) {
  // A frame with no height, such as the default {}, gets the standard 44-point height; the width
  // is kept as given.
  if (frame.size.height <= 0) setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, 44));
  title_ = std::make_shared<UILabel>();
  title_->setFont(UIFont::boldSystemFontOfSize(20));
  title_->setTextColor(UIColor::whiteColor());
  title_->setShadowColor(UIColor::colorWithWhite(0, 0.5));
  title_->setTextAlignment(UITextAlignmentCenter);
  title_->setAdjustsFontSizeToFitWidth(true);
  title_->setMinimumFontSize(13);
  addSubview(title_);
}

// A null item is ignored, and the animated flag has no effect here.
void UINavigationBar::pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool) {
  if (!item) return;
  items_.push_back(std::move(item));
  itemsChanged();
}

void UINavigationBar::popNavigationItem(bool) {
  // Popping an empty stack does nothing.
  if (items_.empty()) return;
  items_.pop_back();
  itemsChanged();
}

void UINavigationBar::setItems(std::vector<std::shared_ptr<UINavigationItem>> items) {
  items_ = std::move(items);
  itemsChanged();
}

void UINavigationBar::setTintColor(UIColor c) {
  tint_ = c;
  setNeedsDisplay();
  // Each BarItemButton takes the tint when it is created, so the buttons must be rebuilt on the
  // next layout to show the new colour.
  itemsChanged();
}

void UINavigationBar::itemsChanged() {
  setNeedsLayout();
  setNeedsDisplay();
}

void UINavigationBar::layoutSubviews() {
  // Everything placed by the previous layout is taken off first, so that repeated layouts do not
  // add duplicates. A custom view is removed only if it is still in this bar, since its item may
  // have moved it elsewhere.
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  for (auto& v : customViews_)
    if (v->superview() == this) v->removeFromSuperview();
  customViews_.clear();
  if (titleView_) titleView_->removeFromSuperview();
  titleView_.reset();
  const CGSize size = bounds().size;
  UINavigationItem* top = topItem();
  // leftEdge and rightEdge bound the free x range; each moves inward by an item's width plus a
  // 5-point gap as items are placed.
  float leftEdge = 5, rightEdge = size.width - 5;
  auto place = [&](const UIBarButtonItemPtr& item, bool back, bool left) {
    if (!item) return;
    if (item->customView()) {
      UIViewPtr v = item->customView();
      CGRect f = v->frame();
      float x = left ? leftEdge : rightEdge - f.size.width;
      v->setFrame(CGRectMake(x, std::floor((size.height - f.size.height) / 2), f.size.width, f.size.height));
      addSubview(v);
      customViews_.push_back(v);
      (left ? leftEdge : rightEdge) += left ? f.size.width + 5 : -(f.size.width + 5);
      return;
    }
    auto b = std::make_shared<BarItemButton>(item, tint_, back);
    // A text button is capped at a third of the bar's width, about 106.7 points on a 320-point
    // bar. It spans the bar's height less 3 points above and below.
    float w = std::min(b->preferredWidth(), size.width / 3);
    b->setFrame(CGRectMake(left ? leftEdge : rightEdge - w, 3, w, size.height - 6));
    addSubview(b);
    buttons_.push_back(b);
    (left ? leftEdge : rightEdge) += left ? w + 5 : -(w + 5);
  };
  if (top) {
    if (top->leftBarButtonItem()) {
      place(top->leftBarButtonItem(), false, true);
    } else if (UINavigationItem* below = backItem(); below && !top->hidesBackButton()) {
      UIBarButtonItemPtr back = below->backBarButtonItem();
      if (!back) {
        // Without a back item of its own, the level below gets one titled with its title, or
        // "Back" when that is empty; tapping it pops this bar's own stack.
        back = std::make_shared<UIBarButtonItem>(below->title().empty() ? "Back" : below->title(),
                                                 UIBarButtonItemStyleBordered, [this](UIBarButtonItem*) {
                                                   popNavigationItem(true);
                                                 });
      }
      place(back, true, true);
    }
    place(top->rightBarButtonItem(), false, false);
  }
  // The title stays centred by leaving the larger used margin on both sides. For example, on a bar
  // 320 wide, with the left items ending at 80 and the right at 270 (50 used), room is 80 and the
  // title is 160 wide at x 80.
  float room = std::max(leftEdge, size.width - rightEdge);
  CGRect titleRect = CGRectMake(room, 0, std::max(0.0f, size.width - 2 * room), size.height);
  // A title view is centred on the whole bar rather than in the leftover rectangle, and the label
  // is emptied so it shows no text behind it.
  if (top && top->titleView()) {
    titleView_ = top->titleView();
    CGRect f = titleView_->frame();
    titleView_->setFrame(CGRectMake(std::floor((size.width - f.size.width) / 2), std::floor((size.height - f.size.height) / 2),
                                    f.size.width, f.size.height));
    addSubview(titleView_);
    title_->setText("");
  } else {
    title_->setText(top ? top->title() : std::string());
  }
  title_->setFrame(titleRect);
}

void UINavigationBar::drawRect(Canvas& c, CGRect) {
  // A hook that returns true has drawn the background itself, and the default is skipped.
  if (hook() && hook()(*this, c)) return;
  const CGSize b = bounds().size;
  for (int i = 0; i < static_cast<int>(b.height); ++i) {
    // Each one-point row is the tint scaled by k, falling from 1.12 at the top toward 0.87 at the
    // bottom, with each channel capped at 1; a red of 0.43 gives about 0.48 at the top.
    double k = 1.12 - 0.25 * i / std::max(1.0f, b.height);
    c.fillRect(0, i, b.width, 1,
               {std::min(1.0, tint_.red() * k), std::min(1.0, tint_.green() * k), std::min(1.0, tint_.blue() * k), 1});
  }
  // A dark one-point line is drawn along the bottom edge, over the last gradient row.
  c.fillRect(0, b.height - 1, b.width, 1, {0.18, 0.22, 0.28, 1});
}

}  // namespace platform
