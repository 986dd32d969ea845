#include "platform/ui/PopoverLayer.h"

#include "platform/ui/PopoverView.h"

namespace platform {

PopoverView* PopoverLayer::topPopover() const {
  for (auto it = subviews().rbegin(); it != subviews().rend(); ++it)
    if (auto* p = dynamic_cast<PopoverView*>(it->get())) return p;
  return nullptr;
}

UIView* PopoverLayer::hitTest(CGPoint p) {
  if (!topPopover() || isHidden()) return nullptr;
  UIView* hit = UIView::hitTest(p);
  // Outside every popover the layer itself takes the touch (a tap there dismisses the top one).
  return hit ? hit : this;
}

void PopoverLayer::touchesEnded(const std::vector<UITouch>&, const UIEvent&) {
  if (PopoverView* top = topPopover()) top->owner()->dismissByUser();
}

}  // namespace platform
