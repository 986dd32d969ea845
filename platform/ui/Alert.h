#pragma once
// Alert boxes as a model: a title, a message, buttons and a delegate. Screens draw the alerts that
// are up (visibleAlerts()); an observer hears about every change (the tools print them).
//
// A dismissal, by the user or by code, reaches the delegate on a later pass of the run loop, after
// the call that dismissed has returned: callers rely on finishing their own work first.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class AlertView;

class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int buttonIndex) = 0;
  // A button chosen by the user, before the alert goes (a dismissal by code does not call this).
  virtual void alertViewClickedButtonAtIndex(AlertView& alert, int buttonIndex) {
    (void)alert;
    (void)buttonIndex;
  }
};

class AlertView : public std::enable_shared_from_this<AlertView> {
 public:
  // Buttons in order; index 0 is the cancel button when there is one.
  static std::shared_ptr<AlertView> create(std::string title, std::string message, AlertViewDelegate* delegate,
                                           std::vector<std::string> buttons);

  const std::string& title() const { return title_; }
  const std::string& message() const { return message_; }
  const std::vector<std::string>& buttons() const { return buttons_; }
  bool isVisible() const { return visible_; }

  // The delegate is not owned; an owner going away sets it to null first.
  void setDelegate(AlertViewDelegate* delegate) { delegate_ = delegate; }
  AlertViewDelegate* delegate() const { return delegate_; }

  void setMessage(std::string message);
  // Appends a button; returns its index.
  int addButtonWithTitle(std::string title);
  // The title of a button; empty for a bad index.
  std::string buttonTitleAtIndex(int index) const;
  // Puts the alert up (the list of visible alerts keeps it alive while it is up).
  void show();
  // Takes the alert down as if the button had been chosen; the delegate hears of it later.
  void dismissWithClickedButtonIndex(int buttonIndex, bool animated);
  // The user's tap on a button (the drawn alert and test drivers call this): the delegate hears of the
  // click at once, then of the dismissal on a later pass.
  void clickButton(int buttonIndex);

  // Alerts that are up, oldest first.
  static std::vector<std::shared_ptr<AlertView>> visibleAlerts();

  enum class Event { Shown, MessageChanged, Dismissed };
  using Observer = std::function<void(const AlertView&, Event)>;
  // One observer for the process (a screen compositor, a tool, a test); empty to remove.
  static void setObserver(Observer observer);
  // Takes every alert down without telling delegates (tests start clean).
  static void resetAll();

 private:
  AlertView() = default;
  std::string title_;
  std::string message_;
  std::vector<std::string> buttons_;
  AlertViewDelegate* delegate_ = nullptr;
  bool visible_ = false;
};

}  // namespace platform
