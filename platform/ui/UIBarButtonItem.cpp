/*
 * Bar items built from a title, picture, custom view or system space; trigger runs the action only
 * while enabled.
 */
#include "platform/ui/UIBarButtonItem.h"

namespace platform {

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(UIImagePtr image, UIBarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(UIViewPtr customView) : customView_(std::move(customView)) {}

UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem systemItem) : system_(systemItem) {}

void UIBarButtonItem::trigger() {
  if (!enabled_ || !action_) return;
  // Called through a copy, so setAction from inside the action leaves it alive.
  Action a = action_;  // the action may replace itself
  a(this);
}

}  // namespace platform
