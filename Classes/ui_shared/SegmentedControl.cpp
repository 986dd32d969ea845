/*
 * Draws the picture that belongs to the selected segment and maps a touch to a segment by
 * equal-width strips. It sends ValueChanged through setselectedSegmentIndex when the selection
 * moves.
 */
#include "ui_shared/SegmentedControl.h"

#include "platform/ui/UIImage.h"

using namespace platform;

SegmentedControl::SegmentedControl(CGRect frame) : UIControl(frame), Images(std::vector<std::string>{}) {
  setBackgroundColor(UIColor::clearColor());
}

std::shared_ptr<SegmentedControl> SegmentedControl::loadedFromLayout(CGRect frame) {
  auto c = std::make_shared<SegmentedControl>(frame);
  // The list is reset to an empty optional, not an empty vector, so the first addSegmentItem
  // creates it.
  c->Images.reset();
  return c;
}

SegmentedControl::~SegmentedControl() = default;

void SegmentedControl::setselectedSegmentIndex(int32_t index) {
  selectedSegmentIndex_ = index;
  setNeedsDisplay();
  sendActionsForControlEvents(UIControlEventValueChanged);
}

void SegmentedControl::addSegmentItem(const std::string& imageName) {
  if (!Images) Images.emplace();
  Images->push_back(imageName);
}

void SegmentedControl::drawRect(Canvas& canvas, CGRect) {
  if (!Images || Images->empty()) return;
  // Taken as unsigned, a negative index is out of range too.
  if (static_cast<uint32_t>(selectedSegmentIndex_) >= Images->size()) return;
  UIImagePtr image = UIImage::imageNamed((*Images)[static_cast<size_t>(selectedSegmentIndex_)]);
  if (image) image->drawInRect(canvas, bounds());
}

void SegmentedControl::touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) {
  UIControl::touchesBegan(touches, event);
  if (!Images || Images->empty() || touches.empty()) return;
  const CGPoint p = touches.front().location;
  const CGRect b = bounds();
  // Each segment gets an equal strip. For example, 220 points with 4 pictures gives strips 55
  // wide, so a touch at x 120 falls in strip 2 (110 to 165). A touch on the selected segment, or
  // outside every strip, changes nothing and sends no event.
  const float w = b.size.width / static_cast<float>(Images->size());
  float x = 0;
  for (size_t i = 0; i < Images->size(); ++i, x += w) {
    if (!CGRectContainsPoint(CGRectMake(x, 0, w, b.size.height), p)) continue;
    if (static_cast<int32_t>(i) == selectedSegmentIndex_) return;
    setselectedSegmentIndex(static_cast<int32_t>(i));
    return;
  }
}
