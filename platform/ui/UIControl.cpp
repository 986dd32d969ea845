/*
 * Keeps targets as an owner tag, a shared action and an event mask, and turns touches into events
 * sent through sendActionsForControlEvents. touchesBegan starts tracking and highlights; moved,
 * ended and cancelled act only while tracking, so a touch begun on a disabled control is ignored
 * to its end.
 */
#include "platform/ui/UIControl.h"

#include <algorithm>

namespace platform {

void UIControl::addTarget(const void* owner, Action action, unsigned events) {
  // Held by shared pointer so a send already under way still has the action after its target is
  // removed.
  targets_.push_back({owner, std::make_shared<Action>(std::move(action)), events});
}

void UIControl::removeTarget(const void* owner, unsigned events) {
  // Only the given bits are cleared; a target keeps its other events and goes once none remain.
  for (auto& t : targets_)
    if (!owner || t.owner == owner) t.events &= ~events;
  std::erase_if(targets_, [](const Target& t) { return t.events == 0; });
}

bool UIControl::hasTargets(unsigned events) const {
  return std::any_of(targets_.begin(), targets_.end(), [&](const Target& t) { return (t.events & events) != 0; });
}

void UIControl::sendActionsForControlEvents(unsigned events) {
  // A copy: actions may add or remove targets, or send again, while this runs.
  std::vector<std::shared_ptr<Action>> due;
  for (auto& t : targets_)
    if (t.events & events) due.push_back(t.action);
  // When a shared pointer owns the control, this keeps it alive while actions run, even if one
  // drops the last other reference.
  auto keep = weak_from_this().lock();
  for (auto& a : due) (*a)(this);
}

void UIControl::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  setNeedsDisplay();
}

void UIControl::setSelected(bool on) {
  if (selected_ == on) return;
  selected_ = on;
  setNeedsDisplay();
}

void UIControl::setHighlighted(bool on) {
  if (highlighted_ == on) return;
  highlighted_ = on;
  setNeedsDisplay();
}

unsigned UIControl::state() const {
  unsigned s = UIControlStateNormal;
  if (highlighted_) s |= UIControlStateHighlighted;
  if (!enabled_) s |= UIControlStateDisabled;
  if (selected_) s |= UIControlStateSelected;
  return s;
}

void UIControl::touchesBegan(const std::vector<UITouch>& touches, const UIEvent&) {
  if (!enabled_ || touches.empty()) return;
  tracking_ = true;
  setHighlighted(true);
  // A second tap sends down and down-repeat in one pass, so a target for both runs once.
  sendActionsForControlEvents(touches.front().tapCount > 1 ? UIControlEventTouchDown | UIControlEventTouchDownRepeat
                                                           : UIControlEventTouchDown);
}

void UIControl::touchesMoved(const std::vector<UITouch>& touches, const UIEvent&) {
  if (!tracking_ || touches.empty()) return;
  // Only the first listed touch decides inside or outside.
  bool inside = pointInside(touches.front().location);
  setHighlighted(inside);
  sendActionsForControlEvents(inside ? UIControlEventTouchDragInside : UIControlEventTouchDragOutside);
}

void UIControl::touchesEnded(const std::vector<UITouch>& touches, const UIEvent&) {
  if (!tracking_ || touches.empty()) return;
  tracking_ = false;
  setHighlighted(false);
  bool inside = pointInside(touches.front().location);
  sendActionsForControlEvents(inside ? UIControlEventTouchUpInside : UIControlEventTouchUpOutside);
}

void UIControl::touchesCancelled(const std::vector<UITouch>&, const UIEvent&) {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(UIControlEventTouchCancel);
}

}  // namespace platform
