/*
 * Builds the search bar from a background, a decoration and a text field, plus a bookmark button
 * made on first request, and passes the field's delegate calls and edit events on to the bar's own
 * delegate. The constructor adds the three views in a fixed order, so their sub-view indexes are
 * set before anything else is added. The bookmark button is appended after them. layoutSubviews
 * places every view except the decoration from the current bounds and showsBookmark_. The
 * destructor detaches the bar from the field, because the field is held through a shared_ptr and
 * keeps a raw pointer back to the bar.
 */
#include "platform/ui/UISearchBar.h"

#include <algorithm>

namespace platform {

namespace {
// Paints a vertical gradient of tint with a dark rule along the bottom. The bar writes tint
// directly and then asks for a redraw.
class SearchBarBackground : public UIView {
 public:
  using UIView::UIView;
  std::string className() const override { return "UISearchBarBackground"; }
  UIColor tint{0.43, 0.52, 0.62};
  void drawRect(Canvas& c, CGRect) override {
    const CGSize b = bounds().size;
    for (int i = 0; i < static_cast<int>(b.height); ++i) {
      // k falls from 1.15 at the top row toward 0.85 at the bottom. For example, with a height of
      // 44 at row 22, k = 1.15 - 0.3*22/44 = 1.0, which is the tint itself. The max keeps the
      // divisor at least 1.
      double k = 1.15 - 0.3 * i / std::max(1.0f, b.height);
      // Each channel is capped at 1, because a k above 1 can push a bright tint past full.
      c.fillRect(0, i, b.width, 1,
                 {std::min(1.0, tint.red() * k), std::min(1.0, tint.green() * k), std::min(1.0, tint.blue() * k), 1});
    }
    // The one-point rule overwrites the last gradient row.
    c.fillRect(0, b.height - 1, b.width, 1, {0.2, 0.24, 0.3, 1});
  }
};

// The magnifier drawn at the start of the field.
class SearchBarDecoration : public UIView {
 public:
  using UIView::UIView;
  std::string className() const override { return "UISearchBarDecoration"; }
};

// The little book of the bookmark button.
class BookmarkGlyph : public UIButton {
 public:
  using UIButton::UIButton;
  std::string className() const override { return "UISearchBarBookmarkButton"; }
  void drawRect(Canvas& c, CGRect) override {
    const CGSize b = bounds().size;
    double x = b.width / 2 - 6, y = b.height / 2 - 8;
    // A 12×16 block centred in the button, darker while highlighted, with two white 8×2 bars drawn
    // over it.
    c.fillRect(x, y, 12, 16, isHighlighted() ? Color{0.3, 0.3, 0.3, 1} : Color{0.55, 0.55, 0.55, 1});
    c.fillRect(x + 2, y + 2, 8, 2, {1, 1, 1, 1});
    c.fillRect(x + 2, y + 6, 8, 2, {1, 1, 1, 1});
  }
};
}  // namespace

UISearchBar::UISearchBar(CGRect frame) : UIView(frame) {
  // A zero or negative height becomes 44 before the background is sized from bounds().
  if (frame.size.height <= 0) setFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, 44));
  background_ = std::make_shared<SearchBarBackground>(bounds());
  // layoutSubviews never sets this view's frame, so it stays zero-sized.
  decoration_ = std::make_shared<SearchBarDecoration>(CGRectMake(0, 0, 0, 0));
  field_ = std::make_shared<UISearchBarTextField>();
  field_->setBorderStyle(UITextBorderStyleRoundedRect);
  field_->setFont(UIFont::systemFontOfSize(15));
  field_->setClearButtonMode(UITextFieldViewModeWhileEditing);
  // As the field's delegate, the bar receives begin, end and Return. Text changes arrive through
  // the target/action below instead.
  field_->setDelegate(this);
  field_->addTarget(this, &UISearchBar::onEditingChanged, UIControlEventEditingChanged);
  // This order fixes the sub-view indexes that the header describes, with the field after the
  // other two.
  addSubview(background_);
  addSubview(decoration_);
  addSubview(field_);
}

UISearchBar::~UISearchBar() {
  // Clears both hooks, so the field can no longer call into the bar once the bar is gone.
  field_->setDelegate(nullptr);
  field_->removeTarget(this);
}

void UISearchBar::setShowsBookmarkButton(bool on) {
  showsBookmark_ = on;
  // The button is built only once. Later calls only show or hide it.
  if (on && !bookmark_) {
    bookmark_ = std::make_shared<BookmarkGlyph>();
    bookmark_->addTarget(this, [this](UIControl*) {
      if (delegate_) delegate_->searchBarBookmarkButtonClicked(*this);
    }, UIControlEventTouchUpInside);
    addSubview(bookmark_);
  }
  if (bookmark_) bookmark_->setHidden(!on);
  // Layout reserves 30 points for the button only while showsBookmark_ is true.
  setNeedsLayout();
}

void UISearchBar::setTintColor(UIColor c) {
  tint_ = c;
  // The cast holds because the constructor always makes background_ a SearchBarBackground.
  static_cast<SearchBarBackground*>(background_.get())->tint = c;
  background_->setNeedsDisplay();
}

void UISearchBar::layoutSubviews() {
  const CGSize b = bounds().size;
  background_->setFrame(CGRectMake(0, 0, b.width, b.height));
  float right = showsBookmark_ ? 30 : 0;
  float h = std::min(31.0f, b.height - 6);
  // The field is inset 6 points on each side, is at most 31 tall, and is centred vertically. For
  // example, a 320×44 bar with the bookmark shown gives h = 31, y = 6.5 and width = 320-12-30 =
  // 278.
  field_->setFrame(CGRectMake(6, (b.height - h) / 2, std::max(0.0f, b.width - 12 - right), h));
  // When the button is hidden, right is 0, so its frame collapses to zero width at the right
  // inset.
  if (bookmark_) bookmark_->setFrame(CGRectMake(b.width - 6 - right, (b.height - h) / 2, right, h));
}

bool UISearchBar::textFieldShouldBeginEditing(UITextField&) {
  // With no delegate, editing is always allowed.
  return !delegate_ || delegate_->searchBarShouldBeginEditing(*this);
}
void UISearchBar::textFieldDidBeginEditing(UITextField&) {
  if (delegate_) delegate_->searchBarTextDidBeginEditing(*this);
}
void UISearchBar::textFieldDidEndEditing(UITextField&) {
  if (delegate_) delegate_->searchBarTextDidEndEditing(*this);
}
bool UISearchBar::textFieldShouldReturn(UITextField&) {
  if (delegate_) delegate_->searchBarSearchButtonClicked(*this);
  // Return is reported as the search button, and the field is answered false.
  return false;
}
void UISearchBar::onEditingChanged(UIControl*) {
  // Reads the field's text after the edit, so the delegate gets the new value.
  if (delegate_) delegate_->searchBarTextDidChange(*this, field_->text());
}

}  // namespace platform
