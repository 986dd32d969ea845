#pragma once
// A text input of many lines. Every edit goes through the delegate's check with its real range in
// UTF-16 units: typing inserts at the end (an empty range), Backspace replaces the last character,
// Return inserts a line break.

#include <string>

#include "platform/ui/UIFont.h"
#include "platform/ui/UIScrollView.h"

namespace platform {

class UITextView;

class UITextViewDelegate {
 public:
  virtual ~UITextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(UITextView& view) {
    (void)view;
    return true;
  }
  virtual void textViewDidBeginEditing(UITextView& view) { (void)view; }
  virtual bool textViewShouldEndEditing(UITextView& view) {
    (void)view;
    return true;
  }
  virtual void textViewDidEndEditing(UITextView& view) { (void)view; }
  virtual bool textViewShouldChangeTextInRange(UITextView& view, NSRange range, const std::string& text) {
    (void)view, (void)range, (void)text;
    return true;
  }
  virtual void textViewDidChange(UITextView& view) { (void)view; }
};

class UITextView : public UIScrollView {
 public:
  explicit UITextView(CGRect frame = {});
  std::string className() const override { return "UITextView"; }

  const std::string& text() const { return text_; }
  void setText(std::string text);
  const UIFont& font() const { return font_; }
  void setFont(UIFont f);
  UIColor textColor() const { return color_; }
  void setTextColor(UIColor c);
  bool isEditable() const { return editable_; }
  void setEditable(bool on) { editable_ = on; }
  UITextViewDelegate* delegate() const { return tvDelegate_; }
  void setDelegate(UITextViewDelegate* d) { tvDelegate_ = d; }
  // Where typing goes (the end after any edit or setText).
  NSRange selectedRange() const { return selection_; }

  bool canBecomeFirstResponder() const override { return editable_; }
  void insertText(const std::string& text) override;
  void deleteBackward() override;
  void handleKey(UIKey key) override;
  // The user's edit of a range: asked of the delegate, applied, then didChange; false when refused.
  bool replaceRange(NSRange range, const std::string& text);

  void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void drawRect(Canvas& canvas, CGRect rect) override;
  std::string visibleText() const override { return text_; }

 protected:
  bool responderShouldBegin() override;
  void responderDidBegin() override;
  bool responderShouldEnd() override;
  void responderDidEnd() override;

 private:
  std::string text_;
  UIFont font_ = UIFont::systemFontOfSize(17);
  UIColor color_ = UIColor::blackColor();
  bool editable_ = true;
  UITextViewDelegate* tvDelegate_ = nullptr;
  NSRange selection_{};
};

}  // namespace platform
