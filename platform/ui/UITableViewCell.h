#pragma once
// A row of a table: a content view, a text label and a detail label made on first use (so a cell built
// by hand holds only what its builder added), an accessory (chevron, blue detail button, check mark),
// the selection colour, and the editing controls (delete circle, reorder grip) while its table edits.
// A reused cell comes back unselected and out of any delete confirmation; its texts and sub-views are
// its builder's to set again.

#include <memory>
#include <string>

#include "platform/ui/UIImageView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIView.h"

namespace platform {

enum UITableViewCellStyle {
  UITableViewCellStyleDefault = 0,
  UITableViewCellStyleValue1 = 1,
  UITableViewCellStyleValue2 = 2,
  UITableViewCellStyleSubtitle = 3,
};
enum UITableViewCellAccessoryType {
  UITableViewCellAccessoryNone = 0,
  UITableViewCellAccessoryDisclosureIndicator = 1,
  UITableViewCellAccessoryDetailDisclosureButton = 2,
  UITableViewCellAccessoryCheckmark = 3,
};
enum UITableViewCellSelectionStyle {
  UITableViewCellSelectionStyleNone = 0,
  UITableViewCellSelectionStyleBlue = 1,
  UITableViewCellSelectionStyleGray = 2,
};
enum UITableViewCellEditingStyle {
  UITableViewCellEditingStyleNone = 0,
  UITableViewCellEditingStyleDelete = 1,
  UITableViewCellEditingStyleInsert = 2,
};

class UITableViewCell : public UIView {
 public:
  UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier);
  // The older form: a frame (often zero) and the identifier.
  UITableViewCell(CGRect frame, std::string reuseIdentifier);
  std::string className() const override { return "UITableViewCell"; }

  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  UIView* contentView() const { return contentView_.get(); }
  UILabel* textLabel();
  UILabel* detailTextLabel();
  UIImageView* imageView();

  // The older text properties, kept on the text label.
  std::string text() const { return textLabel_ ? textLabel_->text() : std::string(); }
  void setText(const std::string& text) { textLabel()->setText(text); }
  void setFont(UIFont f) { textLabel()->setFont(f); }
  void setTextColor(UIColor c) { textLabel()->setTextColor(c); }
  void setTextAlignment(UITextAlignment a) { textLabel()->setTextAlignment(a); }
  void setLineBreakMode(UILineBreakMode m) { textLabel()->setLineBreakMode(m); }

  UITableViewCellAccessoryType accessoryType() const { return accessory_; }
  void setAccessoryType(UITableViewCellAccessoryType t);
  UITableViewCellAccessoryType editingAccessoryType() const { return editingAccessory_; }
  void setEditingAccessoryType(UITableViewCellAccessoryType t) { editingAccessory_ = t; }
  bool showsReorderControl() const { return showsReorder_; }
  void setShowsReorderControl(bool on);
  UITableViewCellSelectionStyle selectionStyle() const { return selectionStyle_; }
  void setSelectionStyle(UITableViewCellSelectionStyle s) { selectionStyle_ = s; }

  bool isSelected() const { return selected_; }
  void setSelected(bool on, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool on, bool animated = false);
  bool isEditing() const { return editing_; }
  // Set by the table: editing with the row's style and whether it can move.
  void setEditingState(bool editing, UITableViewCellEditingStyle style, bool movable);
  bool showingDeleteConfirmation() const { return confirming_; }
  void setShowingDeleteConfirmation(bool on, const std::string& title);
  UITableViewCellEditingStyle editingStyle() const { return editingStyle_; }

  // Areas the table tests taps against, in the cell's coordinates.
  CGRect accessoryRect() const;
  CGRect deleteControlRect() const;
  CGRect deleteConfirmationRect() const;
  CGRect reorderControlRect() const;

  virtual void prepareForReuse();
  void layoutSubviews() override;
  void drawRect(Canvas& canvas, CGRect rect) override;
  std::string visibleText() const override;

  static constexpr float kAccessoryWidth = 30, kEditingIndent = 38, kReorderWidth = 38;

 private:
  void updateLabelHighlight();
  UITableViewCellStyle style_ = UITableViewCellStyleDefault;
  std::string reuseIdentifier_;
  std::shared_ptr<UIView> contentView_;
  std::shared_ptr<UILabel> textLabel_, detailLabel_;
  std::shared_ptr<UIImageView> imageView_;
  UITableViewCellAccessoryType accessory_ = UITableViewCellAccessoryNone;
  UITableViewCellAccessoryType editingAccessory_ = UITableViewCellAccessoryNone;
  bool showsReorder_ = false;
  UITableViewCellSelectionStyle selectionStyle_ = UITableViewCellSelectionStyleBlue;
  bool selected_ = false, highlighted_ = false, editing_ = false, movable_ = false, confirming_ = false;
  UITableViewCellEditingStyle editingStyle_ = UITableViewCellEditingStyleNone;
  std::string confirmTitle_;
};

}  // namespace platform
