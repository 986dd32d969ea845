/*
 * Holds a multi-line text and a caret position counted in UTF-16 units, and edits the text while
 * the view is first responder. Typing and Backspace both go through replaceRange. It asks the
 * delegate first, splices the text and moves the caret past the inserted text. Then it redraws,
 * tells the delegate and posts the change notification. A tap that did not drag, on an editable
 * view, makes it first responder, and beginning editing puts the caret at the end.
 */
#include "platform/ui/UITextView.h"

#include "platform/base/Strings.h"
#include "platform/ui/NSNotificationCenter.h"

namespace platform {

UITextView::UITextView(CGRect frame) : UIScrollView(frame) { setBackgroundColor(UIColor::whiteColor()); }

void UITextView::setText(std::string text) {
  text_ = std::move(text);
  // The caret goes to the end, measured in UTF-16 units rather than bytes of the stored string.
  selection_ = {utf16Length(text_), 0};
  setNeedsDisplay();
}
void UITextView::setFont(UIFont f) {
  font_ = f;
  setNeedsDisplay();
}
void UITextView::setTextColor(UIColor c) {
  color_ = c;
  setNeedsDisplay();
}

bool UITextView::replaceRange(NSRange range, const std::string& text) {
  if (tvDelegate_ && !tvDelegate_->textViewShouldChangeTextInRange(*this, range, text)) return false;
  text_ = replaceUtf16Range(text_, range, text);
  // The caret lands just after the new text. For example, "abc" with range {3,0} and text "d"
  // gives min(3,4)+1 = 4; deleting range {2,1} gives min(2,2)+0 = 2.
  selection_ = {std::min(range.location, utf16Length(text_)) + utf16Length(text), 0};
  selection_.location = std::min(selection_.location, utf16Length(text_));
  setNeedsDisplay();
  if (tvDelegate_) tvDelegate_->textViewDidChange(*this);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextViewTextDidChangeNotification, this);
  return true;
}

void UITextView::insertText(const std::string& text) {
  // Nothing happens when the view is not editing or the text is empty; the delegate is not asked.
  if (!isFirstResponder() || text.empty()) return;
  replaceRange(selection_, text);
}

void UITextView::deleteBackward() {
  // A caret at 0 has nothing before it to delete.
  if (!isFirstResponder() || selection_.location == 0) return;
  // Takes the UTF-16 units before the caret, so the unit just before it can be examined.
  std::u16string before = toUtf16(text_).substr(0, selection_.location);
  // A character outside the basic plane is two units: both go.
  size_t n = before.size() >= 2 && (before.back() & 0xFC00) == 0xDC00 ? 2 : 1;
  replaceRange({selection_.location - n, n}, "");
}

void UITextView::handleKey(UIKey key) {
  switch (key) {
    case UIKey::Return: insertText("\n"); break;
    case UIKey::Backspace: deleteBackward(); break;
    // Escape ends editing, and the delegate's should-end can refuse it. Tab is ignored.
    case UIKey::Escape: resignFirstResponder(); break;
    case UIKey::Tab: break;
  }
}

bool UITextView::responderShouldBegin() { return !tvDelegate_ || tvDelegate_->textViewShouldBeginEditing(*this); }
void UITextView::responderDidBegin() {
  selection_ = {utf16Length(text_), 0};
  setNeedsDisplay();
  if (tvDelegate_) tvDelegate_->textViewDidBeginEditing(*this);
}
bool UITextView::responderShouldEnd() { return !tvDelegate_ || tvDelegate_->textViewShouldEndEditing(*this); }
void UITextView::responderDidEnd() {
  setNeedsDisplay();
  if (tvDelegate_) tvDelegate_->textViewDidEndEditing(*this);
}

void UITextView::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
  // Only a touch that did not drag counts as a tap, so scrolling the text never starts editing.
  bool tap = !wasDragged();
  UIScrollView::touchesEnded(touches, event);
  if (tap && editable_) becomeFirstResponder();
}

void UITextView::drawRect(Canvas& c, CGRect) {
  const CGSize b = bounds().size;
  TextLayout layout;
  layout.wrap = TextWrap::Word;
  // The text is inset 8 points on the left, top and right, and nothing at the bottom. Bounds of
  // 320x200 give a box at (8,8) of 304x192, wrapped at word boundaries.
  c.drawText(text_, 8, 8, b.width - 16, b.height - 8, font_.toFont(), color_.toColor(), layout);
}

}  // namespace platform
