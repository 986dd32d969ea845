#pragma once
// A one-line text input. It becomes the first responder on a tap (asking its delegate first), takes
// typed text and Backspace through the delegate's change check, posts the text-change notification
// and the EditingChanged action on every edit, offers Return to the delegate, and can be cleared.
// Setting the text from code is silent. Ranges are UTF-16 units, as every character rule counts.

#include <memory>
#include <string>

#include "platform/ui/UIControl.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UILabel.h"

namespace platform {

class UITextField;

class UITextFieldDelegate {
 public:
  virtual ~UITextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(UITextField& field) {
    (void)field;
    return true;
  }
  virtual void textFieldDidBeginEditing(UITextField& field) { (void)field; }
  virtual bool textFieldShouldEndEditing(UITextField& field) {
    (void)field;
    return true;
  }
  virtual void textFieldDidEndEditing(UITextField& field) { (void)field; }
  virtual bool textFieldShouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& text) {
    (void)field, (void)range, (void)text;
    return true;
  }
  virtual bool textFieldShouldClear(UITextField& field) {
    (void)field;
    return true;
  }
  virtual bool textFieldShouldReturn(UITextField& field) {
    (void)field;
    return true;
  }
};

enum UIKeyboardType { UIKeyboardTypeDefault = 0, UIKeyboardTypeASCIICapable = 1, UIKeyboardTypeNumbersAndPunctuation = 2 };
enum UITextFieldViewMode {
  UITextFieldViewModeNever = 0,
  UITextFieldViewModeWhileEditing = 1,
  UITextFieldViewModeUnlessEditing = 2,
  UITextFieldViewModeAlways = 3,
};
enum UITextBorderStyle {
  UITextBorderStyleNone = 0,
  UITextBorderStyleLine = 1,
  UITextBorderStyleBezel = 2,
  UITextBorderStyleRoundedRect = 3,
};

class UITextField : public UIControl {
 public:
  explicit UITextField(CGRect frame = {});
  std::string className() const override { return "UITextField"; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string p);
  const UIFont& font() const { return font_; }
  void setFont(UIFont f);
  UIColor textColor() const { return color_; }
  void setTextColor(UIColor c);
  UITextAlignment textAlignment() const { return align_; }
  void setTextAlignment(UITextAlignment a);
  UITextFieldDelegate* delegate() const { return delegate_; }
  void setDelegate(UITextFieldDelegate* d) { delegate_ = d; }
  UIKeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(UIKeyboardType k) { keyboard_ = k; }
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool on);
  bool clearsOnBeginEditing() const { return clearsOnBegin_; }
  void setClearsOnBeginEditing(bool on) { clearsOnBegin_ = on; }
  UITextFieldViewMode clearButtonMode() const { return clearMode_; }
  void setClearButtonMode(UITextFieldViewMode m);
  UIView* leftView() const { return leftView_.get(); }
  void setLeftView(UIViewPtr v);
  UITextFieldViewMode leftViewMode() const { return leftMode_; }
  void setLeftViewMode(UITextFieldViewMode m);
  UITextBorderStyle borderStyle() const { return border_; }
  void setBorderStyle(UITextBorderStyle b);
  bool isEditing() const { return isFirstResponder(); }

  // The user's edits (typed text, Backspace, the clear button, Return).
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void handleKey(UIKey key) override;
  bool userClear();
  // The user's edit of a range: asked of the delegate, then applied; false when refused.
  bool replaceRange(NSRange range, const std::string& text);

  bool canBecomeFirstResponder() const override { return isEnabled(); }
  void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
  CGRect clearButtonRect() const;
  CGRect textRect() const;

  void layoutSubviews() override;
  void drawRect(Canvas& canvas, CGRect rect) override;
  std::string visibleText() const override { return text_.empty() ? placeholder_ : shownText(); }

 protected:
  bool responderShouldBegin() override;
  void responderDidBegin() override;
  bool responderShouldEnd() override;
  void responderDidEnd() override;
  // After every user edit (the search bar passes it on).
  virtual void textChangedByUser();

 private:
  std::string shownText() const;
  bool showsClearButton() const;
  bool showsLeftView() const;

  std::string text_, placeholder_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor color_ = UIColor::blackColor();
  UITextAlignment align_ = UITextAlignmentLeft;
  UITextFieldDelegate* delegate_ = nullptr;
  UIKeyboardType keyboard_ = UIKeyboardTypeDefault;
  bool secure_ = false, clearsOnBegin_ = false;
  UITextFieldViewMode clearMode_ = UITextFieldViewModeNever, leftMode_ = UITextFieldViewModeNever;
  UIViewPtr leftView_;
  UITextBorderStyle border_ = UITextBorderStyleNone;
};

}  // namespace platform
