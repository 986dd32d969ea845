#pragma once
// A view that turns touches into actions: targets registered per event, called with the sender.
// Sending is re-entrant: an action may send again (a selection set from its own handler) or add and
// remove targets while the list is being walked.

#include <functional>
#include <vector>

#include "platform/ui/UIView.h"

namespace platform {

enum UIControlEvents : unsigned {
  UIControlEventTouchDown = 1 << 0,
  UIControlEventTouchDownRepeat = 1 << 1,
  UIControlEventTouchDragInside = 1 << 2,
  UIControlEventTouchDragOutside = 1 << 3,
  UIControlEventTouchUpInside = 1 << 6,
  UIControlEventTouchUpOutside = 1 << 7,
  UIControlEventTouchCancel = 1 << 8,
  UIControlEventValueChanged = 1 << 12,
  UIControlEventEditingDidBegin = 1 << 16,
  UIControlEventEditingChanged = 1 << 17,
  UIControlEventEditingDidEnd = 1 << 18,
  UIControlEventAllEvents = 0xFFFFFFFF,
};

enum UIControlState : unsigned {
  UIControlStateNormal = 0,
  UIControlStateHighlighted = 1 << 0,
  UIControlStateDisabled = 1 << 1,
  UIControlStateSelected = 1 << 2,
};

class UIControl : public UIView {
 public:
  using Action = std::function<void(UIControl* sender)>;
  using UIView::UIView;
  std::string className() const override { return "UIControl"; }

  // `owner` identifies the target for removeTarget (it is not called through).
  void addTarget(const void* owner, Action action, unsigned events);
  template <typename T>
  void addTarget(T* owner, void (T::*method)(UIControl*), unsigned events) {
    addTarget(static_cast<const void*>(owner), [owner, method](UIControl* s) { (owner->*method)(s); }, events);
  }
  // Removes the owner's targets for these events (all owners when owner is null).
  void removeTarget(const void* owner, unsigned events = UIControlEventAllEvents);
  void sendActionsForControlEvents(unsigned events);
  bool hasTargets(unsigned events) const;

  bool isEnabled() const { return enabled_; }
  virtual void setEnabled(bool on);
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool on);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool on);
  unsigned state() const;

  // Tracking: down highlights, a lift inside sends TouchUpInside. A disabled control swallows touches.
  void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesCancelled(const std::vector<UITouch>& touches, const UIEvent& event) override;

 private:
  struct Target {
    const void* owner;
    std::shared_ptr<Action> action;
    unsigned events;
  };
  std::vector<Target> targets_;
  bool enabled_ = true, selected_ = false, highlighted_ = false, tracking_ = false;
};

}  // namespace platform
