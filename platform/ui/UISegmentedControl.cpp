/*
 * Keeps the segment titles and the selected index, and derives hit testing, drawing and a text
 * summary from them. Segments share the width equally, so segmentAtPoint and drawRect both divide
 * the bounds width by the count. Only touchesBegan sends ValueChanged. The setters and insertion
 * only adjust state and request a redraw.
 */
#include "platform/ui/UISegmentedControl.h"

#include <algorithm>

#include "platform/ui/UIColor.h"

namespace platform {

UISegmentedControl::UISegmentedControl(std::vector<std::string> titles, CGRect frame)
    : UIControl(frame), titles_(std::move(titles)) {}

void UISegmentedControl::insertSegmentWithTitle(const std::string& title, int index) {
  // An index past the end appends, and a negative index prepends.
  index = std::clamp(index, 0, numberOfSegments());
  titles_.insert(titles_.begin() + index, title);
  // Shifts the selection so it stays on the same title. For example, with selected 2, inserting at
  // 1 makes it 3. A selection of -1 is never shifted, because the clamped index is at least 0.
  if (selected_ >= index) ++selected_;
  setNeedsDisplay();
}

void UISegmentedControl::setTitle(const std::string& title, int segment) {
  if (segment < 0 || segment >= numberOfSegments()) return;
  titles_[static_cast<size_t>(segment)] = title;
  setNeedsDisplay();
}

std::string UISegmentedControl::titleForSegmentAtIndex(int segment) const {
  if (segment < 0 || segment >= numberOfSegments()) return {};
  return titles_[static_cast<size_t>(segment)];
}

void UISegmentedControl::setSelectedSegmentIndex(int index) {
  // Any out-of-range value, including -2 or the segment count itself, means no selection.
  if (index < -1 || index >= numberOfSegments()) index = -1;
  // Skips the redraw when nothing changed. No action is sent from here in either case.
  if (index == selected_) return;
  selected_ = index;
  setNeedsDisplay();
}

int UISegmentedControl::segmentAtPoint(CGPoint p) const {
  if (titles_.empty() || !pointInside(p)) return -1;
  float w = bounds().size.width / static_cast<float>(titles_.size());
  // For example, a width of 300 with 3 titles gives w = 100, so x = 250 is segment 2. The clamp
  // keeps a point on the right edge (300/100 = 3) at the last segment.
  return std::clamp(static_cast<int>(p.x / w), 0, numberOfSegments() - 1);
}

void UISegmentedControl::touchesBegan(const std::vector<UITouch>& touches, const UIEvent&) {
  // Selection happens on touch down. The moved and ended handlers do nothing.
  if (!isEnabled() || touches.empty()) return;
  int s = segmentAtPoint(touches.front().location);
  // Tapping the segment that is already selected sends nothing.
  if (s < 0 || s == selected_) return;
  selected_ = s;
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventValueChanged);
}

void UISegmentedControl::drawRect(Canvas& c, CGRect) {
  const CGSize b = bounds().size;
  const int n = numberOfSegments();
  // The base plate is drawn even with no segments.
  c.fillRoundRect(0.5, 0.5, b.width - 1, b.height - 1, 6, {0.85, 0.87, 0.9, 1});
  if (n == 0) return;
  const float w = b.width / static_cast<float>(n);
  TextLayout centred;
  centred.align = TextAlignment::Center;
  centred.wrap = TextWrap::TruncateTail;
  const Font f = UIFont::boldSystemFontOfSize(13).toFont();
  for (int i = 0; i < n; ++i) {
    bool on = i == selected_;
    if (on) c.fillRoundRect(i * w + 1, 1, w - 2, b.height - 2, 5, {0.25, 0.45, 0.8, 1});
    // A divider is drawn before every segment except the first.
    if (i > 0) c.strokeLine(i * w, 3, i * w, b.height - 3, 1, {0.6, 0.62, 0.66, 1});
    // Centres a 17-point text line vertically inside a 20-point box inset 3 points on each side.
    double ty = (b.height - 17) / 2;
    c.drawText(titles_[static_cast<size_t>(i)], i * w + 3, ty, w - 6, 20, f,
               on ? Color{1, 1, 1, 1} : Color{0.2, 0.22, 0.26, 1}, centred);
  }
  // The border is drawn last so it covers the edges of the selected fill.
  c.strokeRoundRect(0.5, 0.5, b.width - 1, b.height - 1, 6, 1, {0.45, 0.48, 0.53, 1});
}

std::string UISegmentedControl::visibleText() const {
  std::string s;
  // Titles are joined with '|', so {"A","B"} gives "A|B". While s is still empty no bar is added,
  // so {"", "B"} gives "B".
  for (auto& t : titles_) s += (s.empty() ? "" : "|") + t;
  return s;
}

}  // namespace platform
