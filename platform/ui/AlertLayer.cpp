/*
 * Keeps one AlertBoxView per visible alert over a dim view that covers the whole layer. sync()
 * brings the boxes in line with AlertView::visibleAlerts() by dropping boxes whose alert has gone
 * and appending boxes for new alerts, then lays every box out again. topBox() and hitTest() read
 * the last box, so they see the current alerts only after sync() has run.
 */
#include "platform/ui/AlertLayer.h"

#include <algorithm>

#include "platform/ui/AlertBoxView.h"
#include "platform/ui/UIScreen.h"

namespace platform {

AlertLayer::AlertLayer(CGRect frame) : UIView(frame) {
  // The dim uses the layer's own coordinates and is added first, so every box added later is drawn
  // above it.
  dim_ = std::make_shared<UIView>(CGRectMake(0, 0, frame.size.width, frame.size.height));
  dim_->setBackgroundColor(UIColor::colorWithWhite(0, 0.4));
  dim_->setHidden(true);
  addSubview(dim_);
}

void AlertLayer::sync() {
  auto shown = AlertView::visibleAlerts();
  for (auto it = boxes_.begin(); it != boxes_.end();) {
    bool still = std::find(shown.begin(), shown.end(), (*it)->alert()) != shown.end();
    if (!still) {
      (*it)->removeFromSuperview();
      // erase returns the next valid iterator, so removing an element here does not skip the box
      // that follows.
      it = boxes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& a : shown) {
    bool known = std::any_of(boxes_.begin(), boxes_.end(), [&](auto& b) { return b->alert() == a; });
    // New alerts are appended and added as the last subview, so the newest one drawn is also
    // boxes_.back().
    if (!known) {
      auto box = std::make_shared<AlertBoxView>(a);
      boxes_.push_back(box);
      addSubview(box);
    }
  }
  CGRect area = bounds();
  // Every box is laid out again, not only the new ones, so changed texts and a changed area take
  // effect.
  for (auto& b : boxes_) b->update(area);
  dim_->setHidden(boxes_.empty());
}

AlertBoxView* AlertLayer::topBox() const { return boxes_.empty() ? nullptr : boxes_.back().get(); }

UIView* AlertLayer::hitTest(CGPoint p) {
  // With no alert up, the layer takes no touch.
  if (boxes_.empty()) return nullptr;
  AlertBoxView* top = boxes_.back().get();
  if (CGRectContainsPoint(top->frame(), p)) return top;
  return dim_.get();  // swallowed: nothing under an alert takes touches
}

}  // namespace platform
