#pragma once
// A bar across the top of a screen showing its top navigation item: the title in the middle, the
// left item (or the back item of the level below) and the right item as buttons. The program may
// draw every bar's background itself through a hook (bar pictures); without one a blue-grey gradient
// is drawn.

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationItem.h"

namespace platform {

class UINavigationBar : public UIView {
 public:
  explicit UINavigationBar(CGRect frame = {});
  std::string className() const override { return "UINavigationBar"; }

  void pushNavigationItem(std::shared_ptr<UINavigationItem> item, bool animated = false);
  void popNavigationItem(bool animated = false);
  void setItems(std::vector<std::shared_ptr<UINavigationItem>> items);
  const std::vector<std::shared_ptr<UINavigationItem>>& items() const { return items_; }
  UINavigationItem* topItem() const { return items_.empty() ? nullptr : items_.back().get(); }
  UINavigationItem* backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2].get(); }
  UIColor tintColor() const { return tint_; }
  void setTintColor(UIColor c);
  // Items are read again on the next layout: call after changing the top item's fields.
  void itemsChanged();

  // Draws a bar's background instead of the default; returns false to keep the default.
  using DrawHook = std::function<bool(UINavigationBar& bar, Canvas& canvas)>;
  static void setDrawHook(DrawHook hook);

  // The buttons on show (left/back first, then right), for drivers and tests.
  const std::vector<std::shared_ptr<UIButton>>& itemButtons() const { return buttons_; }
  UILabel* titleLabel() const { return title_.get(); }

  void layoutSubviews() override;
  void drawRect(Canvas& canvas, CGRect rect) override;

 private:
  std::vector<std::shared_ptr<UINavigationItem>> items_;
  std::vector<std::shared_ptr<UIButton>> buttons_;
  // The items' own views placed by the last layout (taken off again when the items change).
  std::vector<UIViewPtr> customViews_;
  std::shared_ptr<UILabel> title_;
  UIViewPtr titleView_;
  UIColor tint_{0.43, 0.52, 0.62};
};

}  // namespace platform
