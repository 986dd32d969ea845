/*
 * Builds a table row view. The frame constructor gives the cell a white background and a content
 * view covering its bounds; the labels and image view are created inside that content view the
 * first time they are asked for. The accessory, delete circle, confirmation button and reorder
 * grip each get a rectangle computed from the bounds and the editing state. layoutSubviews shrinks
 * the content view by those rectangles, and drawRect paints the controls inside the same
 * rectangles, so the table's tap tests and the drawing agree. Selection and highlight follow one
 * "lit" rule that both the labels and the background fill use.
 */
#include "platform/ui/UITableViewCell.h"

#include <algorithm>
#include <cmath>

namespace platform {

// Goes through the frame constructor with a 320 by 44 frame, then sets the style, because that
// constructor leaves it at Default.
UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(CGRectMake(0, 0, 320, 44), std::move(reuseIdentifier)) {
  style_ = style;
}

UITableViewCell::UITableViewCell(CGRect frame, std::string reuseIdentifier)
    : UIView(frame.size.width > 0 ? frame : CGRectMake(frame.origin.x, frame.origin.y, 320, 44)),
      reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(UIColor::whiteColor());
  // Sized to the bounds only at construction; layoutSubviews resizes it later around the editing
  // controls and accessory.
  contentView_ = std::make_shared<UIView>(bounds());
  addSubview(contentView_);
}

UILabel* UITableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = std::make_shared<UILabel>();
    textLabel_->setFont(UIFont::boldSystemFontOfSize(20));
    contentView_->addSubview(textLabel_);
    // The new label has no frame until the next layout places it.
    setNeedsLayout();
  }
  return textLabel_.get();
}

UILabel* UITableViewCell::detailTextLabel() {
  if (!detailLabel_) {
    detailLabel_ = std::make_shared<UILabel>();
    detailLabel_->setFont(UIFont::systemFontOfSize(14));
    detailLabel_->setTextColor(UIColor::grayColor());
    contentView_->addSubview(detailLabel_);
    setNeedsLayout();
  }
  return detailLabel_.get();
}

UIImageView* UITableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = std::make_shared<UIImageView>();
    contentView_->addSubview(imageView_);
    setNeedsLayout();
  }
  return imageView_.get();
}

void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType t) {
  // Setting the same type again skips the redraw and relayout.
  if (t == accessory_) return;
  accessory_ = t;
  setNeedsDisplay();
  setNeedsLayout();
}

void UITableViewCell::setShowsReorderControl(bool on) {
  showsReorder_ = on;
  setNeedsDisplay();
}

void UITableViewCell::updateLabelHighlight() {
  // Same rule as the background fill in drawRect: a row whose selection style is None never lights
  // its labels.
  bool on = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
  if (textLabel_) textLabel_->setHighlighted(on);
  if (detailLabel_) detailLabel_->setHighlighted(on);
  setNeedsDisplay();
}

void UITableViewCell::setSelected(bool on, bool) {
  if (on == selected_) return;
  selected_ = on;
  updateLabelHighlight();
}

void UITableViewCell::setHighlighted(bool on, bool) {
  if (on == highlighted_) return;
  highlighted_ = on;
  updateLabelHighlight();
}

void UITableViewCell::setEditingState(bool editing, UITableViewCellEditingStyle style, bool movable) {
  // Nothing changes, so nothing is redrawn.
  if (editing == editing_ && style == editingStyle_ && movable == movable_) return;
  editing_ = editing;
  // The style is kept only while editing; otherwise it is None, so deleteControlRect is empty and
  // no circle is drawn.
  editingStyle_ = editing ? style : UITableViewCellEditingStyleNone;
  movable_ = editing && movable;
  // Leaving editing also drops any delete confirmation.
  if (!editing) confirming_ = false;
  setNeedsDisplay();
  setNeedsLayout();
}

void UITableViewCell::setShowingDeleteConfirmation(bool on, const std::string& title) {
  confirming_ = on;
  confirmTitle_ = title;
  setNeedsDisplay();
  setNeedsLayout();
}

CGRect UITableViewCell::accessoryRect() const {
  const CGSize b = bounds().size;
  // While editing, the editing accessory replaces the normal one.
  UITableViewCellAccessoryType t = editing_ ? editingAccessory_ : accessory_;
  if (t == UITableViewCellAccessoryNone) return {};
  float w = t == UITableViewCellAccessoryDetailDisclosureButton ? 44 : kAccessoryWidth;
  float right = editing_ && movable_ ? kReorderWidth : 0;
  // Example: a 320-wide row that is editing and movable, with a detail button: w is 44 and right
  // is 38, so x = 320 - 38 - 44 = 238.
  return CGRectMake(b.width - right - w, 0, w, b.height);
}

CGRect UITableViewCell::deleteControlRect() const {
  if (!editing_ || editingStyle_ == UITableViewCellEditingStyleNone) return {};
  return CGRectMake(0, 0, kEditingIndent, bounds().size.height);
}

CGRect UITableViewCell::deleteConfirmationRect() const {
  if (!confirming_) return {};
  const CGSize b = bounds().size;
  // For 320 by 44 the result is (238, 7, 72, 30): 10 points in from the right edge and centred
  // vertically.
  return CGRectMake(b.width - 82, (b.height - 30) / 2, 72, 30);
}

CGRect UITableViewCell::reorderControlRect() const {
  // The confirmation takes the grip's place: while it shows, the row has no grip to press or draw.
  if (!editing_ || !movable_ || confirming_) return {};
  const CGSize b = bounds().size;
  return CGRectMake(b.width - kReorderWidth, 0, kReorderWidth, b.height);
}

void UITableViewCell::prepareForReuse() {
  // Only selection, highlight and confirmation are reset. Editing state, texts and accessories
  // stay for the table and the builder to set.
  selected_ = highlighted_ = false;
  confirming_ = false;
  updateLabelHighlight();
}

void UITableViewCell::layoutSubviews() {
  const CGSize b = bounds().size;
  float left = deleteControlRect().size.width;
  // Example: editing with the delete style, a chevron and movable, at width 320: left is 38 and
  // right is 30 + 38 = 68, so the content view is 214 wide.
  float right = accessoryRect().size.width + reorderControlRect().size.width;
  // While confirming, the grip rectangle is empty, so right would be only the accessory width. It
  // is raised to 90 to clear the 72-wide button and its 10-point margin.
  if (confirming_) right = std::max(right, 90.0f);
  contentView_->setFrame(CGRectMake(left, 0, std::max(0.0f, b.width - left - right), b.height));
  const CGSize c = contentView_->bounds().size;
  float x = 10;
  // A view with no image takes no room, and the text starts at x = 10.
  if (imageView_ && imageView_->image()) {
    CGSize s = imageView_->image()->size();
    imageView_->setFrame(CGRectMake(x, std::floor((c.height - s.height) / 2), s.width, s.height));
    x += s.width + 10;
  }
  float w = std::max(0.0f, c.width - x - 10);
  // Two lines are used only for the Subtitle style with non-empty detail text. Otherwise the text
  // label spans the full width and height, and the detail label sits over its right half.
  bool twoLines = detailLabel_ && !detailLabel_->text().empty() && style_ == UITableViewCellStyleSubtitle;
  // Example: at content height 44, the text label gets y = 2 and height 24.2, and the detail label
  // starts at y = 24.2 with height 18.48.
  if (textLabel_) textLabel_->setFrame(twoLines ? CGRectMake(x, 2, w, c.height * 0.55f) : CGRectMake(x, 0, w, c.height));
  if (detailLabel_) {
    if (twoLines) detailLabel_->setFrame(CGRectMake(x, c.height * 0.55f, w, c.height * 0.42f));
    else detailLabel_->setFrame(CGRectMake(x + w * 0.5f, 0, w * 0.5f, c.height));
  }
}

void UITableViewCell::drawRect(Canvas& c, CGRect) {
  const CGSize b = bounds().size;
  bool lit = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
  if (lit) {
    Color sel = selectionStyle_ == UITableViewCellSelectionStyleGray ? Color{0.6, 0.6, 0.6, 1}
                                                                      : UIColor::selectionBlueColor().toColor();
    c.fillRect(0, 0, b.width, b.height, sel);
  }
  // A one-point separator along the bottom, drawn over the selection fill.
  c.fillRect(0, b.height - 1, b.width, 1, {0.88, 0.88, 0.88, 1});
  const Color grey{0.5, 0.5, 0.5, 1};
  CGRect a = accessoryRect();
  UITableViewCellAccessoryType t = editing_ ? editingAccessory_ : accessory_;
  float mx = CGRectGetMidX(a), my = b.height / 2;
  switch (t) {
    case UITableViewCellAccessoryDisclosureIndicator:
      // On a lit row the chevron turns white so it shows against the fill.
      c.strokeLine(mx - 3, my - 6, mx + 3, my, 2.5, lit ? Color{1, 1, 1, 1} : grey);
      c.strokeLine(mx + 3, my, mx - 3, my + 6, 2.5, lit ? Color{1, 1, 1, 1} : grey);
      break;
    case UITableViewCellAccessoryDetailDisclosureButton:
      c.fillEllipse(mx - 11, my - 11, 22, 22, {0.14, 0.44, 0.85, 1});
      c.strokeLine(mx - 2, my - 5, mx + 3, my, 2.5, {1, 1, 1, 1});
      c.strokeLine(mx + 3, my, mx - 2, my + 5, 2.5, {1, 1, 1, 1});
      break;
    case UITableViewCellAccessoryCheckmark:
      c.strokeLine(mx - 7, my, mx - 2, my + 6, 3, {0.2, 0.31, 0.52, 1});
      c.strokeLine(mx - 2, my + 6, mx + 8, my - 7, 3, {0.2, 0.31, 0.52, 1});
      break;
    default: break;
  }
  if (editing_ && editingStyle_ == UITableViewCellEditingStyleDelete) {
    c.fillEllipse(9, my - 10, 20, 20, {0.85, 0.15, 0.15, 1});
    // While the confirmation shows, the circle's bar is drawn upright instead of flat.
    if (confirming_) c.fillRect(18, my - 6, 3, 12, {1, 1, 1, 1});
    else c.fillRect(13, my - 1.5, 12, 3, {1, 1, 1, 1});
  } else if (editing_ && editingStyle_ == UITableViewCellEditingStyleInsert) {
    c.fillEllipse(9, my - 10, 20, 20, {0.2, 0.65, 0.2, 1});
    c.fillRect(13, my - 1.5, 12, 3, {1, 1, 1, 1});
    // Insert draws both bars, making a plus on a green circle.
    c.fillRect(17.5, my - 6, 3, 12, {1, 1, 1, 1});
  }
  if (const CGRect r = reorderControlRect(); !CGRectIsEmpty(r)) {
    // Three grip lines, 5 points apart and centred on the row's midline.
    for (int i = -1; i <= 1; ++i) c.fillRect(r.origin.x + 10, my + i * 5 - 1, 18, 2, grey);
  }
  if (confirming_) {
    CGRect r = deleteConfirmationRect();
    c.fillRoundRect(r.origin.x, r.origin.y, r.size.width, r.size.height, 5, {0.8, 0.1, 0.1, 1});
    TextLayout centred;
    centred.align = TextAlignment::Center;
    centred.wrap = TextWrap::TruncateTail;
    // The title is inset 2 points on each side and cut at the tail if too long.
    c.drawText(confirmTitle_, r.origin.x + 2, r.origin.y + 6, r.size.width - 4, 20,
               UIFont::boldSystemFontOfSize(13).toFont(), {1, 1, 1, 1}, centred);
  }
}

// Reports only the text label's text.
std::string UITableViewCell::visibleText() const { return text(); }

}  // namespace platform
