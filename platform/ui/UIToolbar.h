#pragma once
// A bar of items across a screen: buttons in order, flexible spaces sharing what room is left. The
// program may draw every toolbar's background through a hook (a bar picture).

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIBarButtonItem.h"
#include "platform/ui/UIView.h"

namespace platform {

class UIToolbar : public UIView {
 public:
  explicit UIToolbar(CGRect frame = {});
  std::string className() const override { return "UIToolbar"; }

  const std::vector<UIBarButtonItemPtr>& items() const { return items_; }
  void setItems(std::vector<UIBarButtonItemPtr> items, bool animated = false);
  UIColor tintColor() const { return tint_; }
  void setTintColor(UIColor c);

  using DrawHook = std::function<bool(UIToolbar& bar, Canvas& canvas)>;
  static void setDrawHook(DrawHook hook);

  void layoutSubviews() override;
  void drawRect(Canvas& canvas, CGRect rect) override;

 private:
  std::vector<UIBarButtonItemPtr> items_;
  std::vector<UIViewPtr> shown_;
  UIColor tint_{0.43, 0.52, 0.62};
};

}  // namespace platform
