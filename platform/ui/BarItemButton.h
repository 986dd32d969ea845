#pragma once
// The button a bar makes for one bar button item: bordered (rounded, tinted) or plain, with the
// item's title or picture; a tap triggers the item.

#include <memory>

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIButton.h"

namespace platform {

class BarItemButton : public UIButton {
 public:
  BarItemButton(UIBarButtonItemPtr item, UIColor tint, bool back);
  std::string className() const override { return "UIBarButtonItemView"; }
  const UIBarButtonItemPtr& item() const { return item_; }
  // The width the item needs on a bar.
  float preferredWidth() const;
  void drawRect(Canvas& canvas, CGRect rect) override;

 private:
  UIBarButtonItemPtr item_;
  UIColor tint_;
  bool back_;
};

}  // namespace platform
