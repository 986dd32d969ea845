#pragma once
// The few control fields the controllers write into screens before the screens themselves are drawn:
// a button's title and enabled state, a text field's text, a table's reload. The full view layer
// (frames, drawing, touches) grows around these.

#include <map>
#include <string>

namespace platform {

class UIView {
 public:
  virtual ~UIView() = default;
  bool hidden = false;
};

enum UIControlState { UIControlStateNormal = 0, UIControlStateHighlighted = 1, UIControlStateDisabled = 2,
                      UIControlStateSelected = 4 };

class UIButton : public UIView {
 public:
  void setTitle(const std::string& title, UIControlState state) { titles_[state] = title; }
  // The title for a state; a state without its own title shows the normal one.
  std::string titleForState(UIControlState state) const {
    auto it = titles_.find(state);
    if (it == titles_.end()) it = titles_.find(UIControlStateNormal);
    return it == titles_.end() ? std::string() : it->second;
  }
  void setEnabled(bool on) { enabled_ = on; }
  bool isEnabled() const { return enabled_; }

 private:
  std::map<int, std::string> titles_;
  bool enabled_ = true;
};

class UITextField : public UIView {
 public:
  std::string text;
};

class UITableView : public UIView {
 public:
  // Asks the data source again; until the table draws itself this only counts the requests.
  void reloadData() { ++reloadCount; }
  int reloadCount = 0;
};

}  // namespace platform
