/*
 * Lays out and draws one alert as a box and turns a touch on one of its buttons into clickButton.
 * update copies the alert's title, message and buttons, measures the text, places the button
 * rectangles and centres the frame in the given area; drawRect, touchesEnded and visibleText use
 * only those copies, so the box shows what it last laid out until update runs again.
 */
#include "platform/ui/AlertBoxView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/TextMetrics.h"
#include "platform/ui/UIFont.h"

namespace platform {

namespace {
constexpr float kPad = 12, kButtonHeight = 40, kGap = 8;
const UIFont kTitleFont = UIFont::boldSystemFontOfSize(17);
const UIFont kMessageFont = UIFont::systemFontOfSize(15);
const UIFont kButtonFont = UIFont::boldSystemFontOfSize(16);
}  // namespace

AlertBoxView::AlertBoxView(std::shared_ptr<AlertView> alert) : alert_(std::move(alert)) {}

// Returns false when the text is unchanged and the box has been laid out once (a width above
// zero), true after a fresh layout.
bool AlertBoxView::update(CGRect area) {
  const AlertView& a = *alert_;
  bool changed = a.title() != shownTitle_ || a.message() != shownMessage_ || a.buttons() != shownButtons_;
  if (!changed && frame().size.width > 0) return false;
  shownTitle_ = a.title();
  shownMessage_ = a.message();
  shownButtons_ = a.buttons();
  TextMetrics& m = TextMetrics::current();
  const float inner = kWidth - 2 * kPad;
  titleHeight_ = shownTitle_.empty() ? 0 : m.sizeWithFont(shownTitle_, kTitleFont, {inner, 0}, UILineBreakModeWordWrap).height;
  messageHeight_ =
      shownMessage_.empty() ? 0 : m.sizeWithFont(shownMessage_, kMessageFont, {inner, 0}, UILineBreakModeWordWrap).height;
  // Top pad, title, a gap only when there is a title, message, then a gap before the buttons.
  // Example: title 20 and message 36 high give y = 12 + 20 + 8 + 36 + 8 = 84.
  float y = kPad + titleHeight_ + (titleHeight_ > 0 ? kGap : 0) + messageHeight_ + kGap;
  buttons_.clear();
  const size_t n = shownButtons_.size();
  // Exactly two buttons sit side by side, each (inner - 8) / 2 wide; from y 84 they end the box at
  // 84 + 40 + 12 = 136.
  if (n == 2) {
    float w = (inner - kGap) / 2;
    buttons_.push_back(CGRectMake(kPad, y, w, kButtonHeight));
    buttons_.push_back(CGRectMake(kPad + w + kGap, y, w, kButtonHeight));
    y += kButtonHeight + kPad;
  } else {
    // Any other count is stacked; the gap after the last button is swapped for the bottom pad.
    // Three buttons from 84 give 84 + 3 × 48 + 12 - 8 = 232; none gives 84 + 12 = 96.
    for (size_t i = 0; i < n; ++i) {
      buttons_.push_back(CGRectMake(kPad, y, inner, kButtonHeight));
      y += kButtonHeight + kGap;
    }
    y += kPad - (n ? kGap : 0);
  }
  // The height is rounded up and the origin rounded, so the box sits on whole points, centred in
  // `area`.
  float h = std::ceil(y);
  setFrame(CGRectMake(std::round(area.origin.x + (area.size.width - kWidth) / 2),
                      std::round(area.origin.y + (area.size.height - h) / 2), kWidth, h));
  setNeedsDisplay();
  return true;
}

void AlertBoxView::drawRect(Canvas& c, CGRect) {
  const CGSize s = bounds().size;
  c.fillRoundRect(0, 0, s.width, s.height, 10, {0.09, 0.16, 0.34, 0.94});
  c.strokeRoundRect(1, 1, s.width - 2, s.height - 2, 9, 2, {1, 1, 1, 0.85});
  TextLayout centred;
  centred.align = TextAlignment::Center;
  const float inner = kWidth - 2 * kPad;
  if (!shownTitle_.empty())
    c.drawText(shownTitle_, kPad, kPad, inner, titleHeight_ + 2, kTitleFont.toFont(), {1, 1, 1, 1}, centred);
  // The same offset update used, so the message lands where it was measured.
  float my = kPad + titleHeight_ + (titleHeight_ > 0 ? kGap : 0);
  if (!shownMessage_.empty())
    c.drawText(shownMessage_, kPad, my, inner, messageHeight_ + 2, kMessageFont.toFont(), {1, 1, 1, 1}, centred);
  // A button title too long for its rectangle is cut at its tail instead of wrapping.
  centred.wrap = TextWrap::TruncateTail;
  for (size_t i = 0; i < buttons_.size() && i < shownButtons_.size(); ++i) {
    const CGRect& r = buttons_[i];
    c.fillRoundRect(r.origin.x, r.origin.y, r.size.width, r.size.height, 6, {0.36, 0.45, 0.62, 1});
    c.strokeRoundRect(r.origin.x, r.origin.y, r.size.width, r.size.height, 6, 1, {0.8, 0.85, 0.95, 1});
    // The title is centred vertically by the font's line height within the 40-point button.
    double lh = kButtonFont.lineHeight();
    c.drawText(shownButtons_[i], r.origin.x + 4, r.origin.y + (r.size.height - lh) / 2, r.size.width - 8, lh + 2,
               kButtonFont.toFont(), {1, 1, 1, 1}, centred);
  }
}

void AlertBoxView::touchesEnded(const std::vector<UITouch>& touches, const UIEvent&) {
  if (touches.empty()) return;
  CGPoint p = touches.front().location;
  // Only the first touch is used; a touch that lands on no button rectangle does nothing.
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (CGRectContainsPoint(buttons_[i], p)) {
      // A local reference keeps the alert alive through clickButton, whose dismissal drops the
      // list's reference.
      auto keep = alert_;
      keep->clickButton(static_cast<int>(i));
      return;
    }
  }
}

// Title, message and each button title, one per line, e.g. "Delete?\nCannot be
// undone\nCancel\nOK", which is what expect and tap search.
std::string AlertBoxView::visibleText() const {
  std::string s = shownTitle_;
  if (!shownMessage_.empty()) s += (s.empty() ? "" : "\n") + shownMessage_;
  for (auto& b : shownButtons_) s += "\n" + b;
  return s;
}

}  // namespace platform
