/*
 * Plain data that a navigation bar reads on each layout. The setters only store values, so after a
 * change the bar must be told to lay out again.
 */
#pragma once
// What a navigation bar shows for one level: a title (or a view) and the left, right and back items.

#include <string>

#include "platform/ui/UIBarButtonItem.h"

namespace platform {

class UINavigationItem {
 public:
  // An empty title makes a bar's generated back button to this level read "Back".
  explicit UINavigationItem(std::string title = {}) : title_(std::move(title)) {}

  const std::string& title() const { return title_; }
  void setTitle(std::string t) { title_ = std::move(t); }
  const UIViewPtr& titleView() const { return titleView_; }
  void setTitleView(UIViewPtr v) { titleView_ = std::move(v); }
  const UIBarButtonItemPtr& leftBarButtonItem() const { return left_; }
  void setLeftBarButtonItem(UIBarButtonItemPtr i) { left_ = std::move(i); }
  const UIBarButtonItemPtr& rightBarButtonItem() const { return right_; }
  void setRightBarButtonItem(UIBarButtonItemPtr i) { right_ = std::move(i); }
  const UIBarButtonItemPtr& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(UIBarButtonItemPtr i) { back_ = std::move(i); }
  bool hidesBackButton() const { return hidesBack_; }
  void setHidesBackButton(bool on) { hidesBack_ = on; }

 private:
  std::string title_;
  UIViewPtr titleView_;
  UIBarButtonItemPtr left_, right_, back_;
  // When set, the bar makes no back button for this level; it only matters while no left item is
  // set.
  bool hidesBack_ = false;
};

}  // namespace platform
