#pragma once
// A button on a navigation bar or toolbar: a title, a picture or a view of its own, with an action
// that receives the item. Flexible and fixed spaces only take room on a toolbar.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

namespace platform {

class UIBarButtonItem;
using UIBarButtonItemPtr = std::shared_ptr<UIBarButtonItem>;

enum UIBarButtonItemStyle { UIBarButtonItemStylePlain = 0, UIBarButtonItemStyleBordered = 1, UIBarButtonItemStyleDone = 2 };
enum UIBarButtonSystemItem { UIBarButtonSystemItemFlexibleSpace = 5, UIBarButtonSystemItemFixedSpace = 6 };

class UIBarButtonItem {
 public:
  using Action = std::function<void(UIBarButtonItem* sender)>;
  UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Action action);
  UIBarButtonItem(UIImagePtr image, UIBarButtonItemStyle style, Action action);
  explicit UIBarButtonItem(UIViewPtr customView);
  explicit UIBarButtonItem(UIBarButtonSystemItem systemItem);

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const UIImagePtr& image() const { return image_; }
  UIBarButtonItemStyle style() const { return style_; }
  void setStyle(UIBarButtonItemStyle s) { style_ = s; }
  const UIViewPtr& customView() const { return customView_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool on) { enabled_ = on; }
  float width() const { return width_; }
  void setWidth(float w) { width_ = w; }
  int tag() const { return tag_; }
  void setTag(int t) { tag_ = t; }
  bool isFlexibleSpace() const { return system_ == UIBarButtonSystemItemFlexibleSpace; }
  bool isFixedSpace() const { return system_ == UIBarButtonSystemItemFixedSpace; }
  void setAction(Action a) { action_ = std::move(a); }
  // The user's tap.
  void trigger();

 private:
  std::string title_;
  UIImagePtr image_;
  UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
  UIViewPtr customView_;
  int system_ = -1;
  bool enabled_ = true;
  float width_ = 0;
  int tag_ = 0;
  Action action_;
};

}  // namespace platform
