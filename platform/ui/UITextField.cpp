/*
 * Implements a one-line editable field. The setters store a property and ask for a redraw or
 * relayout; drawRect derives the border, text or placeholder, caret and clear button from that
 * state and from whether the field is first responder. Typed text, Backspace and pasted text all
 * go through replaceRange, which asks the delegate, rewrites the UTF-16 range and then calls
 * textChangedByUser to post the change notification and the EditingChanged action; setText skips
 * that path. The responder hooks tell the delegate, then the notification centre, then the
 * control's targets.
 */
#include "platform/ui/UITextField.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Strings.h"
#include "platform/ui/NSNotificationCenter.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

UITextField::UITextField(CGRect frame) : UIControl(frame) {}

void UITextField::setText(std::string text) {
  // Setting equal text causes no redraw.
  if (text == text_) return;
  text_ = std::move(text);
  setNeedsDisplay();
}
void UITextField::setPlaceholder(std::string p) {
  placeholder_ = std::move(p);
  setNeedsDisplay();
}
void UITextField::setFont(UIFont f) {
  font_ = f;
  setNeedsDisplay();
}
void UITextField::setTextColor(UIColor c) {
  color_ = c;
  setNeedsDisplay();
}
void UITextField::setTextAlignment(UITextAlignment a) {
  align_ = a;
  setNeedsDisplay();
}
void UITextField::setSecureTextEntry(bool on) {
  secure_ = on;
  setNeedsDisplay();
}
void UITextField::setClearButtonMode(UITextFieldViewMode m) {
  clearMode_ = m;
  setNeedsDisplay();
}
void UITextField::setLeftView(UIViewPtr v) {
  // The old view leaves the view tree before it is replaced.
  if (leftView_) leftView_->removeFromSuperview();
  leftView_ = std::move(v);
  if (leftView_) addSubview(leftView_);
  setNeedsLayout();
  setNeedsDisplay();
}
void UITextField::setLeftViewMode(UITextFieldViewMode m) {
  leftMode_ = m;
  setNeedsLayout();
  setNeedsDisplay();
}
void UITextField::setBorderStyle(UITextBorderStyle b) {
  border_ = b;
  setNeedsDisplay();
}

bool UITextField::showsClearButton() const {
  // Empty text never shows the clear button, whatever the mode.
  if (text_.empty()) return false;
  switch (clearMode_) {
    case UITextFieldViewModeAlways: return true;
    case UITextFieldViewModeWhileEditing: return isFirstResponder();
    case UITextFieldViewModeUnlessEditing: return !isFirstResponder();
    default: return false;
  }
}

bool UITextField::showsLeftView() const {
  if (!leftView_) return false;
  switch (leftMode_) {
    case UITextFieldViewModeAlways: return true;
    case UITextFieldViewModeWhileEditing: return isFirstResponder();
    case UITextFieldViewModeUnlessEditing: return !isFirstResponder();
    default: return false;
  }
}

CGRect UITextField::clearButtonRect() const {
  const CGSize b = bounds().size;
  // A 19-point square whose right edge is 7 points from the field's edge, centred vertically. For
  // 200 by 31 it is (174, 6, 19, 19).
  return CGRectMake(b.width - 26, (b.height - 19) / 2, 19, 19);
}

CGRect UITextField::textRect() const {
  const CGSize b = bounds().size;
  float left = 6 + (showsLeftView() ? leftView_->frame().size.width : 0);
  // Example: width 200 with a shown 20-wide left view and a clear button: left is 26 and right is
  // 32, so the text gets 142.
  float right = 6 + (showsClearButton() ? 26 : 0);
  return CGRectMake(left, 0, std::max(0.0f, b.width - left - right), b.height);
}

void UITextField::layoutSubviews() {
  if (!leftView_) return;
  // Hidden rather than removed; textRect also checks showsLeftView, so a hidden view takes no
  // width.
  leftView_->setHidden(!showsLeftView());
  CGRect f = leftView_->frame();
  // Keeps its own size, pinned to the left edge and centred vertically.
  leftView_->setFrame(CGRectMake(0, std::floor((bounds().size.height - f.size.height) / 2), f.size.width, f.size.height));
}

std::string UITextField::shownText() const {
  if (!secure_) return text_;
  std::string dots;
  // One bullet for each unit that charLength counts, so the length shows but not the content.
  for (size_t i = 0, n = charLength(text_); i < n; ++i) dots += "\u2022";
  return dots;
}

void UITextField::drawRect(Canvas& c, CGRect) {
  const CGSize b = bounds().size;
  if (border_ == UITextBorderStyleRoundedRect) {
    c.fillRoundRect(0.5, 0.5, b.width - 1, b.height - 1, 6, {1, 1, 1, 1});
    c.strokeRoundRect(0.5, 0.5, b.width - 1, b.height - 1, 6, 1, {0.6, 0.6, 0.6, 1});
  } else if (border_ == UITextBorderStyleLine || border_ == UITextBorderStyleBezel) {
    c.strokeRect(0.5, 0.5, b.width - 1, b.height - 1, 1, {0.3, 0.3, 0.3, 1});
  }
  CGRect r = textRect();
  double lh = font_.lineHeight();
  TextLayout layout;
  layout.align = static_cast<TextAlignment>(align_);
  layout.wrap = TextWrap::TruncateTail;
  float ty = static_cast<float>(std::floor((b.height - lh) / 2));
  bool empty = text_.empty();
  const std::string& s = empty ? placeholder_ : shownText();
  // The placeholder is drawn in light grey; a disabled field halves the alpha of either colour.
  UIColor col = empty ? UIColor::colorWithWhite(0.7) : color_;
  if (!isEnabled()) col = col.colorWithAlphaComponent(0.5);
  if (!s.empty())
    c.drawText(s, r.origin.x, ty, r.size.width, lh + font_.pointSize() * 0.4, font_.toFont(), col.toColor(), layout);
  if (isFirstResponder()) {
    // The caret after the text.
    float w = empty ? 0 : std::min(r.size.width, TextMetrics::current().sizeWithFont(shownText(), font_).width);
    float x = align_ == UITextAlignmentLeft ? r.origin.x + w + 1 : r.origin.x + r.size.width - 1;
    c.fillRect(x, ty, 2, lh, {0.26, 0.42, 0.95, 1});
  }
  if (showsClearButton()) {
    CGRect cb = clearButtonRect();
    c.fillEllipse(cb.origin.x, cb.origin.y, cb.size.width, cb.size.height, {0.7, 0.7, 0.7, 1});
    float mx = CGRectGetMidX(cb), my = CGRectGetMidY(cb);
    c.strokeLine(mx - 4, my - 4, mx + 4, my + 4, 2, {1, 1, 1, 1});
    c.strokeLine(mx + 4, my - 4, mx - 4, my + 4, 2, {1, 1, 1, 1});
  }
}

// --- editing ---

bool UITextField::responderShouldBegin() { return !delegate_ || delegate_->textFieldShouldBeginEditing(*this); }

void UITextField::responderDidBegin() {
  // The text is cleared before the delegate and the notifications, but the change notification
  // comes last, after EditingDidBegin.
  bool cleared = clearsOnBeginEditing() && !text_.empty();
  if (cleared) text_.clear();
  setNeedsDisplay();
  setNeedsLayout();
  if (delegate_) delegate_->textFieldDidBeginEditing(*this);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidBeginEditingNotification, this);
  sendActionsForControlEvents(UIControlEventEditingDidBegin);
  if (cleared) textChangedByUser();
}

bool UITextField::responderShouldEnd() { return !delegate_ || delegate_->textFieldShouldEndEditing(*this); }

void UITextField::responderDidEnd() {
  setNeedsDisplay();
  setNeedsLayout();
  if (delegate_) delegate_->textFieldDidEndEditing(*this);
  NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidEndEditingNotification, this);
  sendActionsForControlEvents(UIControlEventEditingDidEnd);
}

void UITextField::textChangedByUser() {
  NSNotificationCenter::defaultCenter().postNotificationName(UITextFieldTextDidChangeNotification, this);
  sendActionsForControlEvents(UIControlEventEditingChanged);
}

bool UITextField::replaceRange(NSRange range, const std::string& text) {
  // A refusal changes nothing and returns false.
  if (delegate_ && !delegate_->textFieldShouldChangeCharactersInRange(*this, range, text)) return false;
  std::string next = replaceUtf16Range(text_, range, text);
  // An edit that leaves the text unchanged still counts as accepted but posts nothing.
  if (next == text_) return true;
  text_ = std::move(next);
  setNeedsDisplay();
  setNeedsLayout();
  textChangedByUser();
  return true;
}

void UITextField::insertText(const std::string& text) {
  if (!isFirstResponder() || text.empty()) return;
  // One line: a pasted line break ends at it.
  std::string line = text.substr(0, text.find('\n'));
  if (line.empty()) return;
  // The text always goes at the end; the field keeps no insertion point.
  replaceRange({utf16Length(text_), 0}, line);
}

void UITextField::deleteBackward() {
  if (!isFirstResponder() || text_.empty()) return;
  size_t total = utf16Length(text_);
  // last is the number of UTF-16 units dropLastCharacter removes. If the text is 5 units and 4
  // remain, the range is {4, 1}.
  size_t last = total - utf16Length(dropLastCharacter(text_));
  replaceRange({total - last, last}, "");
}

void UITextField::handleKey(UIKey key) {
  switch (key) {
    case UIKey::Return:
      // Return only informs the delegate; the field does not resign by itself.
      if (delegate_) delegate_->textFieldShouldReturn(*this);
      break;
    case UIKey::Backspace: deleteBackward(); break;
    case UIKey::Escape: resignFirstResponder(); break;
    case UIKey::Tab: break;
  }
}

bool UITextField::userClear() {
  // The delegate may refuse. Clearing an already empty field counts as success but posts nothing.
  if (delegate_ && !delegate_->textFieldShouldClear(*this)) return false;
  if (text_.empty()) return true;
  text_.clear();
  setNeedsDisplay();
  setNeedsLayout();
  textChangedByUser();
  return true;
}

void UITextField::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
  // The control's own touch handling runs first.
  UIControl::touchesEnded(touches, event);
  if (!isEnabled() || touches.empty() || !pointInside(touches.front().location)) return;
  // A tap on the clear button clears without making the field first responder; any other tap
  // inside it begins editing.
  if (showsClearButton() && CGRectContainsPoint(clearButtonRect(), touches.front().location)) {
    userClear();
    return;
  }
  becomeFirstResponder();
}

}  // namespace platform
