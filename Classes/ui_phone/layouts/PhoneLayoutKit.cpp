/*
 * Creates the views the layout builders combine: the screen's background view, a tagged navigation
 * bar, bar buttons that wrap a UIBarButtonItem in a BarItemButton, placement on the bar's top
 * item, labels and large rounded buttons. Each call returns a new view, and nothing is kept
 * between calls. BarButton and ChoiceButton both accept an empty action.
 */
#include "ui_phone/layouts/PhoneLayoutKit.h"

#include <cmath>

#include "platform/ui/TextMetrics.h"
#include "ui_phone/BarImages.h"

using namespace platform;

namespace phonelayout {

UIColor ScreenColor() { return UIColor(0.87, 0.89, 0.92); }

std::shared_ptr<UIView> ScreenView() {
  auto v = std::make_shared<UIView>(CGRectMake(0, 0, kScreenWidth, kScreenHeight));
  v->setBackgroundColor(ScreenColor());
  v->setOpaque(true);
  return v;
}

std::shared_ptr<UINavigationBar> NavigationBar(const std::string& title) {
  auto bar = std::make_shared<UINavigationBar>(CGRectMake(0, 0, kScreenWidth, kBarHeight));
  bar->setTag(kNavigationBarImageTag);
  // Pushing one item gives the bar a topItem; without it, SetLeftView and SetRightView would set
  // nothing.
  bar->pushNavigationItem(std::make_shared<UINavigationItem>(title));
  return bar;
}

std::shared_ptr<BarItemButton> BarButton(const std::string& title, bool back, std::function<void()> action) {
  auto item = std::make_shared<UIBarButtonItem>(title, UIBarButtonItemStyleBordered,
                                                [action = std::move(action)](UIBarButtonItem*) {
                                                  // With an empty action a tap does nothing, rather
                                                  // than calling an empty std::function.
                                                  if (action) action();
                                                });
  auto button = std::make_shared<BarItemButton>(item, UIColor(0.30, 0.40, 0.55), back);
  // The width is the button's preferred width rounded up, and the height is 30. Callers may
  // override this with setFrame, as Fixed in the search layout does.
  button->setFrame(CGRectMake(0, 0, std::ceil(button->preferredWidth()), 30));
  return button;
}

void SetLeftView(UINavigationBar& bar, const UIViewPtr& view) {
  // With no top item nothing is placed, but itemsChanged still runs.
  if (auto* top = bar.topItem()) top->setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(view));
  bar.itemsChanged();
}

void SetRightView(UINavigationBar& bar, const UIViewPtr& view) {
  if (auto* top = bar.topItem()) top->setRightBarButtonItem(std::make_shared<UIBarButtonItem>(view));
  bar.itemsChanged();
}

std::shared_ptr<UILabel> Label(CGRect frame, const std::string& text, double size, bool bold, UIColor color,
                               UITextAlignment align) {
  auto l = std::make_shared<UILabel>(frame);
  l->setText(text);
  l->setFont(bold ? UIFont::boldSystemFontOfSize(size) : UIFont::systemFontOfSize(size));
  l->setTextColor(color);
  l->setTextAlignment(align);
  // A clear background lets the screen colour behind the label show through.
  l->setBackgroundColor(UIColor::clearColor());
  return l;
}

std::shared_ptr<UIButton> ChoiceButton(CGRect frame, const std::string& title, std::function<void()> action) {
  auto b = std::make_shared<UIButton>(frame, UIButtonTypeRoundedRect);
  b->setTitle(title);
  b->setTitleColor(UIColor(0.6, 0.62, 0.66), UIControlStateDisabled);
  b->titleLabel()->setFont(UIFont::boldSystemFontOfSize(17));
  // With an empty action no target is added, so the caller can add its own, as the photo choice
  // buttons in the search layout do.
  if (action) b->addTarget(b.get(), [action = std::move(action)](UIControl*) { action(); }, UIControlEventTouchUpInside);
  return b;
}

}  // namespace phonelayout
