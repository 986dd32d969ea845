/*
 * Shows a shared bookmark cell description in a table cell. The constructor takes its frame and
 * reuse identifier from the description, then calls Apply. Apply copies the text, accessories,
 * reorder grip and each label's frame, text, tag, font, alignment, colour and shrinking, so the
 * same cell can be shown again after its description changes.
 */
#include "ui_phone/BookmarkTableCell.h"

using namespace platform;

namespace {
UITableViewCellAccessoryType accessoryOf(BookmarkCell::Accessory a) {
  // Only DetailDisclosureButton is mapped; any other value gives no accessory.
  return a == BookmarkCell::Accessory::DetailDisclosureButton ? UITableViewCellAccessoryDetailDisclosureButton
                                                               : UITableViewCellAccessoryNone;
}
}  // namespace

BookmarkTableCell::BookmarkTableCell(BookmarkCellPtr model)
    : UITableViewCell(CGRectMake(model->frame.x, model->frame.y, model->frame.width, model->frame.height),
                      model->reuseIdentifier),
      model_(std::move(model)) {
  Apply();
}

void BookmarkTableCell::Apply() {
  const BookmarkCell& m = *model_;
  setText(m.text);
  textLabel()->setFont(UIFont::boldSystemFontOfSize(17));
  setAccessoryType(accessoryOf(m.accessory));
  setEditingAccessoryType(accessoryOf(m.editingAccessory));
  setShowsReorderControl(m.showsReorderControl);
  // The labels of a kind are made once; a reused cell gets new texts.
  while (labels_.size() < m.labels.size()) {
    auto l = std::make_shared<UILabel>();
    l->setBackgroundColor(UIColor::clearColor());
    contentView()->addSubview(l);
    labels_.push_back(l);
  }
  for (size_t i = 0; i < labels_.size(); ++i) {
    UILabel& l = *labels_[i];
    // Spare labels are hidden rather than removed, so a later description with more labels shows
    // them again.
    if (i >= m.labels.size()) {
      l.setHidden(true);
      continue;
    }
    const BookmarkCell::Label& d = m.labels[i];
    l.setHidden(false);
    l.setFrame(CGRectMake(d.frame.x, d.frame.y, d.frame.width, d.frame.height));
    l.setText(d.text);
    l.setTag(d.tag);
    l.setFont(UIFont::systemFontOfSize(d.fontSize));
    l.setTextAlignment(d.alignRight ? UITextAlignmentRight : UITextAlignmentLeft);
    l.setTextColor(d.grey ? UIColor::grayColor() : UIColor::blackColor());
    l.setAdjustsFontSizeToFitWidth(d.adjustsFontSizeToFitWidth);
    l.setMinimumFontSize(d.minimumFontSize);
  }
}
