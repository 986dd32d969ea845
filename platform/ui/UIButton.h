#pragma once
// A button: per-state titles, title colours, pictures and background pictures (a state without its
// own falls back to the normal one), a title label laid out in the middle, TouchUpInside on a tap.
// Titles round-trip exactly: code compares them, leading blanks included.

#include <map>
#include <memory>
#include <string>

#include "platform/ui/UIControl.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UILabel.h"

namespace platform {

enum UIButtonType {
  UIButtonTypeCustom = 0,
  UIButtonTypeRoundedRect = 1,
  UIButtonTypeDetailDisclosure = 2,
  UIButtonTypeInfoLight = 3,
  UIButtonTypeInfoDark = 4,
  UIButtonTypeContactAdd = 5,
};

class UIButton : public UIControl {
 public:
  explicit UIButton(CGRect frame = {}, UIButtonType type = UIButtonTypeCustom);
  static std::shared_ptr<UIButton> buttonWithType(UIButtonType type);
  std::string className() const override { return "UIButton"; }
  UIButtonType buttonType() const { return type_; }

  void setTitle(const std::string& title, unsigned state = UIControlStateNormal);
  std::string titleForState(unsigned state) const;
  std::string currentTitle() const { return titleForState(state()); }
  void setTitleColor(UIColor color, unsigned state = UIControlStateNormal);
  UIColor titleColorForState(unsigned state) const;
  void setImage(UIImagePtr image, unsigned state = UIControlStateNormal);
  UIImagePtr imageForState(unsigned state) const;
  UIImagePtr currentImage() const { return imageForState(state()); }
  void setBackgroundImage(UIImagePtr image, unsigned state = UIControlStateNormal);
  UIImagePtr backgroundImageForState(unsigned state) const;
  UIImagePtr currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The label that shows the current title (a sub-view; its font may be changed).
  UILabel* titleLabel() const { return titleLabel_.get(); }
  bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
  void setAdjustsImageWhenHighlighted(bool on) { adjustsImage_ = on; }
  bool showsTouchWhenHighlighted() const { return showsTouch_; }
  void setShowsTouchWhenHighlighted(bool on) { showsTouch_ = on; }

  void setEnabled(bool on) override;
  void setSelected(bool on) override;
  void setHighlighted(bool on) override;

  void layoutSubviews() override;
  void drawRect(Canvas& canvas, CGRect rect) override;
  std::string visibleText() const override { return currentTitle(); }

 private:
  template <typename T>
  static T pick(const std::map<unsigned, T>& m, unsigned state, T fallback);
  void refreshTitle();

  UIButtonType type_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, UIColor> titleColors_;
  std::map<unsigned, UIImagePtr> images_, backgrounds_;
  std::shared_ptr<UILabel> titleLabel_;
  bool adjustsImage_ = true, showsTouch_ = false;
};

}  // namespace platform
