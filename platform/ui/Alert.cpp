/*
 * Keeps the process-wide list of alerts that are up and the single observer in function-local
 * statics; show appends to the list, a dismissal erases from it, and each change goes through
 * notify. The list holds shared pointers, so an alert that is up stays alive until it is dismissed
 * or resetAll clears the list. clickButton tells the delegate of the click at once and then
 * dismisses, while the dismissal reaches the delegate only through a task posted to the main run
 * loop.
 */
#include "platform/ui/Alert.h"

#include <algorithm>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/ViewRegistry.h"

namespace platform {

namespace {
std::vector<std::shared_ptr<AlertView>>& shown() {
  static std::vector<std::shared_ptr<AlertView>> list;
  return list;
}
AlertView::Observer& observer() {
  static AlertView::Observer o;
  return o;
}
void notify(const AlertView& a, AlertView::Event e) {
  // The window's alert layer picks the change up when it lays out, which a frame does.
  ViewRegistry::viewChanged();
  if (observer()) observer()(a, e);
}
}  // namespace

std::shared_ptr<AlertView> AlertView::create(std::string title, std::string message, AlertViewDelegate* delegate,
                                             std::vector<std::string> buttons) {
  std::shared_ptr<AlertView> a(new AlertView());
  a->title_ = std::move(title);
  a->message_ = std::move(message);
  a->delegate_ = delegate;
  a->buttons_ = std::move(buttons);
  return a;
}

void AlertView::setMessage(std::string message) {
  // Setting the same message is a no-op; a message set while the alert is down sends no event.
  if (message == message_) return;
  message_ = std::move(message);
  if (visible_) notify(*this, Event::MessageChanged);
}

int AlertView::addButtonWithTitle(std::string title) {
  buttons_.push_back(std::move(title));
  // A new button is reported as a MessageChanged event, since no event exists for buttons. With
  // two buttons already, the index returned is 2.
  if (visible_) notify(*this, Event::MessageChanged);
  return static_cast<int>(buttons_.size()) - 1;
}

std::string AlertView::buttonTitleAtIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(buttons_.size())) return {};
  return buttons_[static_cast<size_t>(index)];
}

void AlertView::clickButton(int buttonIndex) {
  if (!visible_) return;
  // Holds the alert while the delegate runs, which may drop its own reference. If the delegate
  // dismisses it, the dismissal below returns early because the alert is no longer visible.
  auto self = shared_from_this();
  if (delegate_) delegate_->alertViewClickedButtonAtIndex(*this, buttonIndex);
  dismissWithClickedButtonIndex(buttonIndex, true);
}

void AlertView::show() {
  if (visible_) return;
  visible_ = true;
  shown().push_back(shared_from_this());
  notify(*this, Event::Shown);
}

void AlertView::dismissWithClickedButtonIndex(int buttonIndex, bool /*animated*/) {
  if (!visible_) return;
  visible_ = false;
  auto self = shared_from_this();
  std::erase(shown(), self);
  notify(*this, Event::Dismissed);
  // The task owns a reference, so the alert outlives its removal from the list until the delegate
  // has heard.
  RunLoop::main().post([self, buttonIndex] {
    if (self->delegate_) self->delegate_->alertViewDidDismissWithButtonIndex(*self, buttonIndex);
  });
}

// Returns a copy, so a caller may dismiss alerts while going through the result.
std::vector<std::shared_ptr<AlertView>> AlertView::visibleAlerts() { return shown(); }

void AlertView::setObserver(Observer o) { observer() = std::move(o); }

void AlertView::resetAll() {
  // Neither the observer nor any delegate is told, and no dismissal task is posted; only the view
  // tree is marked changed.
  for (auto& a : shown()) a->visible_ = false;
  shown().clear();
  ViewRegistry::viewChanged();
}

}  // namespace platform
