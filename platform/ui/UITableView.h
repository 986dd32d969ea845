#pragma once
// A scrolling list of sections and rows asked of a data source: row heights from the delegate, cells
// made on demand for the visible rows and kept for reuse by identifier, section header and footer
// titles, accessories, and editing (delete with a confirmation button, moving rows by their grip).
// Selecting from code never calls the delegate; the user's tap does. Row lookups (cellForRow...) see
// the data as of the last reload: callbacks that change the data reload or delete rows first.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIScrollView.h"
#include "platform/ui/UITableViewCell.h"

namespace platform {

class UITableView;
using UITableViewCellPtr = std::shared_ptr<UITableViewCell>;

class UITableViewDataSource {
 public:
  virtual ~UITableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(UITableView& tableView) {
    (void)tableView;
    return 1;
  }
  virtual int numberOfRowsInSection(UITableView& tableView, int section) = 0;
  virtual UITableViewCellPtr cellForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) = 0;
  virtual std::string titleForHeaderInSection(UITableView& tableView, int section) {
    (void)tableView, (void)section;
    return {};
  }
  virtual std::string titleForFooterInSection(UITableView& tableView, int section) {
    (void)tableView, (void)section;
    return {};
  }
  virtual bool canEditRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    return true;
  }
  virtual bool canMoveRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    return false;
  }
  virtual void moveRowAtIndexPath(UITableView& tableView, NSIndexPath from, NSIndexPath to) {
    (void)tableView, (void)from, (void)to;
  }
  virtual void commitEditingStyle(UITableView& tableView, UITableViewCellEditingStyle style, NSIndexPath indexPath) {
    (void)tableView, (void)style, (void)indexPath;
  }
};

class UITableViewDelegate : public UIScrollViewDelegate {
 public:
  // A negative height means the table's rowHeight.
  virtual float heightForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    return -1;
  }
  virtual void didSelectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
  }
  virtual void didDeselectRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
  }
  virtual void accessoryButtonTappedForRowWithIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
  }
  // A tap that hit no row (the empty part of the list, a section title), unless it only took a
  // delete confirmation away.
  virtual void didTapOutsideRows(UITableView& tableView) { (void)tableView; }
  virtual UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    return UITableViewCellEditingStyleDelete;
  }
  virtual std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView& tableView, NSIndexPath indexPath) {
    (void)tableView, (void)indexPath;
    return "Delete";
  }
};

enum UITableViewStyle { UITableViewStylePlain = 0, UITableViewStyleGrouped = 1 };
enum UITableViewScrollPosition {
  UITableViewScrollPositionNone = 0,
  UITableViewScrollPositionTop = 1,
  UITableViewScrollPositionMiddle = 2,
  UITableViewScrollPositionBottom = 3,
};
enum UITableViewRowAnimation {
  UITableViewRowAnimationFade = 0,
  UITableViewRowAnimationRight = 1,
  UITableViewRowAnimationLeft = 2,
  UITableViewRowAnimationTop = 3,
  UITableViewRowAnimationBottom = 4,
  UITableViewRowAnimationNone = 5,
};

class UITableView : public UIScrollView {
 public:
  explicit UITableView(CGRect frame = {}, UITableViewStyle style = UITableViewStylePlain);
  ~UITableView() override;
  std::string className() const override { return "UITableView"; }

  UITableViewDataSource* dataSource() const { return dataSource_; }
  void setDataSource(UITableViewDataSource* d);
  UITableViewDelegate* tableDelegate() const { return tableDelegate_; }
  // The table's delegate is also its scroll view delegate.
  void setDelegate(UITableViewDelegate* d);
  float rowHeight() const { return rowHeight_; }
  void setRowHeight(float h);
  UIView* backgroundView() const { return backgroundView_.get(); }
  void setBackgroundView(UIViewPtr view);
  UITableViewStyle style() const { return style_; }

  // Asks the data source again (on the next layout or row lookup).
  void reloadData();
  int reloadCount() const { return reloads_; }
  UITableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& identifier);
  // The cell of a visible row, or null.
  UITableViewCell* cellForRowAtIndexPath(NSIndexPath indexPath);
  std::optional<NSIndexPath> indexPathForCell(const UITableViewCell* cell);
  std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint contentPoint);
  std::vector<UITableViewCell*> visibleCells();
  int numberOfSections();
  int numberOfRowsInSection(int section);
  CGRect rectForRowAtIndexPath(NSIndexPath indexPath);
  CGRect rectForHeaderInSection(int section);
  void scrollToRowAtIndexPath(NSIndexPath indexPath, UITableViewScrollPosition position, bool animated);

  // --- selection ---
  void selectRowAtIndexPath(NSIndexPath indexPath, bool animated, UITableViewScrollPosition position);
  void deselectRowAtIndexPath(NSIndexPath indexPath, bool animated);
  std::optional<NSIndexPath> indexPathForSelectedRow() const { return selected_; }
  bool allowsSelectionDuringEditing() const { return selectDuringEditing_; }
  void setAllowsSelectionDuringEditing(bool on) { selectDuringEditing_ = on; }

  // --- editing ---
  bool isEditing() const { return editing_; }
  void setEditing(bool editing, bool animated = false);
  void deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);
  void insertRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation animation);

  // --- what the user does (touches end here; drivers call them straight) ---
  // A tap on the row: scrolled into view, selected, then the delegate hears of it. Nothing while
  // editing unless selection during editing is allowed, or for a row that is not there.
  bool userSelectRow(NSIndexPath indexPath);
  bool userTapAccessory(NSIndexPath indexPath);
  // The delete circle, then the confirmation button: the data source commits the deletion.
  bool userDeleteRow(NSIndexPath indexPath);
  bool userMoveRow(NSIndexPath from, NSIndexPath to);

  void layoutSubviews() override;
  void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;

 protected:
  void didTap(CGPoint contentPoint, const UITouch& touch) override;

 private:
  struct Section {
    int rows = 0;
    float top = 0;  // of the header
    float headerHeight = 0, footerHeight = 0;
    std::string header, footer;
    std::vector<float> rowTops, rowHeights;
  };
  void ensureModel();
  void recycle(const NSIndexPath& path);
  void recycleAll();
  void configureEditing(UITableViewCell& cell, NSIndexPath path);
  bool validPath(NSIndexPath p) const;
  void cancelConfirmation();

  UITableViewStyle style_;
  UITableViewDataSource* dataSource_ = nullptr;
  UITableViewDelegate* tableDelegate_ = nullptr;
  float rowHeight_ = 44;
  UIViewPtr backgroundView_;
  bool needsReload_ = true, inLayout_ = false;
  int reloads_ = 0;
  std::vector<Section> sections_;
  std::map<NSIndexPath, UITableViewCellPtr> visible_;
  std::map<std::string, std::vector<UITableViewCellPtr>> pool_;
  std::map<std::pair<int, bool>, std::shared_ptr<UILabel>> headers_;
  std::optional<NSIndexPath> selected_;
  std::optional<NSIndexPath> confirming_;
  std::optional<NSIndexPath> reordering_;
  bool editing_ = false, selectDuringEditing_ = false;
};

}  // namespace platform
