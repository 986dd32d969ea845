#pragma once
// Drives a window the way a person would, for scripts and tests: every action goes through the real
// dispatch (hit testing, the responder, delegates), so a hidden, transparent or untouchable view
// cannot be tapped. Each action returns an empty string when done, or why it could not be done.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/UIView.h"

namespace platform {

class UIWindow;

class UIDriver {
 public:
  explicit UIDriver(UIWindow& window) : window_(window) {}

  // Where a tap on it lands, into `at`: the one visible, touchable view whose title, label or cell
  // text is exactly `text` (or, when none is, whose text trimmed of white space is); an outlet by
  // "Controller/Outlet"; a view (the middle of its visible part); a point of the window.
  std::string pointOfText(const std::string& text, CGPoint& at);
  std::string pointOfOutlet(const std::string& path, CGPoint& at);
  std::string pointOfView(UIView& view, CGPoint& at);
  std::string pointInWindow(CGPoint p, CGPoint& at);
  // A tap (tapCount 2: the second of a double tap) there.
  std::string tap(CGPoint at, int tapCount = 1);
  // Typed into the first responder, character by character.
  std::string type(const std::string& text);
  // Return, Backspace, Escape, Tab.
  std::string key(const std::string& name);
  // A table row's selection or its accessory button, as the user's, scrolled into view first.
  std::string row(const std::string& path, int section, int row);
  std::string accessory(const std::string& path, int section, int row);
  // Button n of the top alert.
  std::string alert(int button);
  // TEXT within the text of a visible view or alert.
  std::string expect(const std::string& text, bool present);
  std::string dump() const;

  // On screen: in the window, neither it nor an ancestor hidden or transparent, and some of it
  // inside the window.
  bool isVisible(const UIView& view) const;
  // A tap at the middle of its visible part reaches it (or a view inside it).
  bool isTouchable(UIView& view) const;
  // Visible views whose own text satisfies the test.
  std::vector<UIView*> visibleViews(const std::function<bool(const std::string&)>& matches) const;

 private:
  CGRect visibleRect(const UIView& view) const;
  UIWindow& window_;
};

}  // namespace platform
