/*
 * Lays out a scrolling list of sections and rows from a data source, making cells only for rows in
 * the visible band and pooling the rest by reuse identifier. The model (section and row positions
 * and heights, plus the title labels) is rebuilt lazily. reloadData only marks it stale, and
 * ensureModel rebuilds it on the next query or layout. layoutSubviews recycles cells whose rows
 * left the bounds or no longer exist, asks the data source for rows that came into view, and
 * restyles every visible cell for selection and editing. Taps go through didTap to selection,
 * accessory, delete confirmation or nothing. A drag that starts on a reorder control goes through
 * touchesBegan and touchesEnded to userMoveRow. confirming_ and reordering_ hold the path of
 * whichever of these is in progress.
 */
#include "platform/ui/UITableView.h"

#include <algorithm>
#include <cmath>

#include "platform/base/Log.h"

namespace platform {

namespace {
// The height of a section that has a header title.
constexpr float kHeaderHeight = 22;

// A section title bar.
class SectionTitleLabel : public UILabel {
 public:
  // Footers are centred, wrapping, unbolded text. Headers are bold white on a translucent bar.
  explicit SectionTitleLabel(bool footer) : footer_(footer) {
    setInternal(false);
    if (footer) {
      setTextColor(UIColor(0.3, 0.34, 0.42));
      setFont(UIFont::systemFontOfSize(15));
      setTextAlignment(UITextAlignmentCenter);
      setNumberOfLines(0);
    } else {
      setTextColor(UIColor::whiteColor());
      setFont(UIFont::boldSystemFontOfSize(17));
      setShadowColor(UIColor::colorWithWhite(0, 0.35));
      setBackgroundColor(UIColor(0.55, 0.6, 0.66, 0.92));
    }
  }
  std::string className() const override { return footer_ ? "UITableViewFooter" : "UITableViewHeader"; }
  void drawRect(Canvas& c, CGRect r) override {
    c.save();
    // Header text is indented 12 points. Footers get their inset from their frame (x 10, width
    // minus 20) instead.
    c.translate(footer_ ? 0 : 12, 0);
    UILabel::drawRect(c, r);
    c.restore();
  }

 private:
  bool footer_;
};
}  // namespace

UITableView::UITableView(CGRect frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
  // The grouped style gets a grey background and the plain style gets white.
  setBackgroundColor(style == UITableViewStyleGrouped ? UIColor(0.77, 0.8, 0.84) : UIColor::whiteColor());
  setAlwaysBounceVertical(true);
  setMultipleTouchEnabled(false);
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(UITableViewDataSource* d) {
  dataSource_ = d;
  // Counts, titles and heights come from these objects, so each setter marks the model stale.
  reloadData();
}

void UITableView::setDelegate(UITableViewDelegate* d) {
  tableDelegate_ = d;
  // The table delegate also serves as the scroll view's delegate.
  UIScrollView::setDelegate(d);
  reloadData();
}

void UITableView::setRowHeight(float h) {
  rowHeight_ = h;
  reloadData();
}

void UITableView::setBackgroundView(UIViewPtr view) {
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = std::move(view);
  if (backgroundView_) {
    backgroundView_->setFrame(bounds());
    // Index 0 keeps it beneath the cells, which layoutSubviews inserts at index 1 when a
    // background view exists.
    insertSubviewAtIndex(backgroundView_, 0);
  }
}

void UITableView::reloadData() {
  ++reloads_;
  needsReload_ = true;
  setNeedsLayout();
  // A pending delete confirmation is dropped, because its path may not name the same row after the
  // reload.
  cancelConfirmation();
}

bool UITableView::validPath(NSIndexPath p) const {
  // Checks against the current model, so callers run ensureModel first.
  return p.section >= 0 && p.section < static_cast<int>(sections_.size()) && p.row >= 0 &&
         p.row < sections_[static_cast<size_t>(p.section)].rows;
}

void UITableView::ensureModel() {
  if (!needsReload_) return;
  // The flag is cleared before the rebuild, so a data-source callback that queries the table
  // returns at once instead of starting another rebuild.
  needsReload_ = false;
  // Every visible cell goes back to the pool, because all paths may be renumbered.
  recycleAll();
  sections_.clear();
  if (!dataSource_) {
    setContentSize(CGSizeMake(bounds().size.width, 0));
    return;
  }
  // Negative counts from the data source become 0.
  int n = std::max(0, dataSource_->numberOfSectionsInTableView(*this));
  float y = 0;
  for (int s = 0; s < n; ++s) {
    Section sec;
    sec.top = y;
    sec.rows = std::max(0, dataSource_->numberOfRowsInSection(*this, s));
    sec.header = dataSource_->titleForHeaderInSection(*this, s);
    sec.footer = dataSource_->titleForFooterInSection(*this, s);
    // An untitled header leaves a 10-point gap in the grouped style and none in the plain style.
    sec.headerHeight = sec.header.empty() ? (style_ == UITableViewStyleGrouped ? 10.0f : 0.0f) : kHeaderHeight;
    if (!sec.footer.empty()) {
      CGSize fs = TextMetrics::current().sizeWithFont(sec.footer, UIFont::systemFontOfSize(15),
                                                      CGSizeMake(bounds().size.width - 20, 0), UILineBreakModeWordWrap);
      // The footer is measured wrapped to the label's width (width minus 20), plus 12 points of
      // padding. For example, text 36 high gives 48.
      sec.footerHeight = std::ceil(fs.height) + 12;
    }
    y += sec.headerHeight;
    for (int r = 0; r < sec.rows; ++r) {
      float h = tableDelegate_ ? tableDelegate_->heightForRowAtIndexPath(*this, {s, r}) : -1;
      // A negative height from the delegate, or no delegate at all, means the default rowHeight_.
      if (h < 0) h = rowHeight_;
      sec.rowTops.push_back(y);
      sec.rowHeights.push_back(h);
      y += h;
    }
    y += sec.footerHeight;
    sections_.push_back(std::move(sec));
  }
  // The content height is the running total. For example, a plain table with one section titled
  // "A" and 3 rows of 44 is 22 + 132 = 154.
  setContentSize(CGSizeMake(bounds().size.width, y));
  // A selection whose row no longer exists is dropped.
  if (selected_ && !validPath(*selected_)) selected_.reset();
  // Section titles: made for every titled section (tables here have few).
  for (auto& [key, label] : headers_) label->removeFromSuperview();
  headers_.clear();
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    const Section& sec = sections_[static_cast<size_t>(s)];
    for (bool footer : {false, true}) {
      const std::string& t = footer ? sec.footer : sec.header;
      if (t.empty()) continue;
      auto l = std::make_shared<SectionTitleLabel>(footer);
      l->setText(t);
      // A footer sits just below the last row, or just below the header when the section has no
      // rows.
      float top = footer ? (sec.rowTops.empty() ? sec.top + sec.headerHeight : sec.rowTops.back() + sec.rowHeights.back())
                         : sec.top;
      l->setFrame(CGRectMake(footer ? 10.0f : 0.0f, top, bounds().size.width - (footer ? 20.0f : 0.0f),
                             footer ? sec.footerHeight : sec.headerHeight));
      addSubview(l);
      // Keyed by section and footer flag, so each section has at most one label of each kind.
      headers_[{s, footer}] = l;
    }
  }
}

void UITableView::recycle(const NSIndexPath& path) {
  auto it = visible_.find(path);
  if (it == visible_.end()) return;
  UITableViewCellPtr cell = it->second;
  visible_.erase(it);
  cell->removeFromSuperview();
  // A cell with an empty identifier is removed and not pooled, so it cannot be dequeued again.
  if (!cell->reuseIdentifier().empty()) pool_[cell->reuseIdentifier()].push_back(cell);
}

void UITableView::recycleAll() {
  std::vector<NSIndexPath> paths;
  // Paths are copied first, because recycle erases entries from visible_.
  for (auto& [p, c] : visible_) paths.push_back(p);
  for (auto& p : paths) recycle(p);
}

UITableViewCellPtr UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = pool_.find(identifier);
  // Returns nullptr when the pool for this identifier is empty. Otherwise the cell pooled most
  // recently is handed out, after prepareForReuse.
  if (it == pool_.end() || it->second.empty()) return nullptr;
  UITableViewCellPtr cell = it->second.back();
  it->second.pop_back();
  cell->prepareForReuse();
  return cell;
}

void UITableView::configureEditing(UITableViewCell& cell, NSIndexPath p) {
  // Outside editing, or with no data source, every cell shows no editing controls.
  if (!editing_ || !dataSource_) {
    cell.setEditingState(false, UITableViewCellEditingStyleNone, false);
    return;
  }
  UITableViewCellEditingStyle style = UITableViewCellEditingStyleNone;
  if (dataSource_->canEditRowAtIndexPath(*this, p))
    style = tableDelegate_ ? tableDelegate_->editingStyleForRowAtIndexPath(*this, p) : UITableViewCellEditingStyleDelete;
  cell.setEditingState(true, style, dataSource_->canMoveRowAtIndexPath(*this, p));
}

void UITableView::layoutSubviews() {
  // Guards against re-entry while setting frames or calling the data source during this pass.
  if (inLayout_) return;
  inLayout_ = true;
  ensureModel();
  const CGRect b = bounds();
  if (backgroundView_) backgroundView_->setFrame(b);
  // The bounds origin is the scroll offset, so top and bottom are the visible band in content
  // coordinates. For example, an offset of 100 with a height of 400 keeps rows that overlap
  // 100..500.
  const float top = b.origin.y, bottom = b.origin.y + b.size.height;
  // Rows that left the view go back to the pool first, so the data source can reuse them.
  std::vector<NSIndexPath> gone;
  for (auto& [p, c] : visible_) {
    if (!validPath(p)) {
      gone.push_back(p);
      continue;
    }
    const Section& sec = sections_[static_cast<size_t>(p.section)];
    float y = sec.rowTops[static_cast<size_t>(p.row)], h = sec.rowHeights[static_cast<size_t>(p.row)];
    // A row that only touches the edge of the band counts as gone.
    if (y + h <= top || y >= bottom) gone.push_back(p);
  }
  for (auto& p : gone) recycle(p);
  for (int s = 0; s < static_cast<int>(sections_.size()) && dataSource_; ++s) {
    const Section& sec = sections_[static_cast<size_t>(s)];
    for (int r = 0; r < sec.rows; ++r) {
      float y = sec.rowTops[static_cast<size_t>(r)], h = sec.rowHeights[static_cast<size_t>(r)];
      if (y + h <= top) continue;
      // Rows lie in increasing y, so the first row below the band ends this section.
      if (y >= bottom) break;
      NSIndexPath p{s, r};
      auto it = visible_.find(p);
      UITableViewCellPtr cell;
      if (it != visible_.end()) {
        cell = it->second;
      } else {
        cell = dataSource_->cellForRowAtIndexPath(*this, p);
        if (!cell) {
          Log("table: the data source gave no cell for section %d row %d", s, r);
          // A missing cell is logged and replaced with a blank one, so the layout can go on.
          cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
        }
        visible_[p] = cell;
        // New cells go just above the background view, beneath the section labels.
        insertSubviewAtIndex(cell, backgroundView_ ? 1 : 0);
      }
      cell->setFrame(CGRectMake(0, y, b.size.width, h));
      cell->setSelected(selected_ && *selected_ == p);
      // Selection and editing state are set again on every pass, so recycled cells never carry
      // stale state.
      configureEditing(*cell, p);
    }
  }
  // Headers stay above the rows.
  for (auto& [key, l] : headers_) bringSubviewToFront(l.get());
  inLayout_ = false;
}

UITableViewCell* UITableView::cellForRowAtIndexPath(NSIndexPath p) {
  // Laying out first makes visible_ match the current offset. A row outside the band gives
  // nullptr.
  layoutIfNeeded();
  auto it = visible_.find(p);
  return it == visible_.end() ? nullptr : it->second.get();
}

std::optional<NSIndexPath> UITableView::indexPathForCell(const UITableViewCell* cell) {
  layoutIfNeeded();
  for (auto& [p, c] : visible_)
    if (c.get() == cell) return p;
  return std::nullopt;
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint pt) {
  // Scans every row in content coordinates. Points in header, footer or gap space give nullopt.
  ensureModel();
  for (int s = 0; s < static_cast<int>(sections_.size()); ++s) {
    const Section& sec = sections_[static_cast<size_t>(s)];
    for (int r = 0; r < sec.rows; ++r) {
      float y = sec.rowTops[static_cast<size_t>(r)];
      if (pt.y >= y && pt.y < y + sec.rowHeights[static_cast<size_t>(r)]) return NSIndexPath{s, r};
    }
  }
  return std::nullopt;
}

std::vector<UITableViewCell*> UITableView::visibleCells() {
  layoutIfNeeded();
  std::vector<UITableViewCell*> out;
  for (auto& [p, c] : visible_) out.push_back(c.get());
  return out;
}

int UITableView::numberOfSections() {
  ensureModel();
  return static_cast<int>(sections_.size());
}

int UITableView::numberOfRowsInSection(int section) {
  ensureModel();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
  return sections_[static_cast<size_t>(section)].rows;
}

CGRect UITableView::rectForRowAtIndexPath(NSIndexPath p) {
  ensureModel();
  if (!validPath(p)) return {};
  const Section& sec = sections_[static_cast<size_t>(p.section)];
  return CGRectMake(0, sec.rowTops[static_cast<size_t>(p.row)], bounds().size.width,
                    sec.rowHeights[static_cast<size_t>(p.row)]);
}

CGRect UITableView::rectForHeaderInSection(int section) {
  ensureModel();
  if (section < 0 || section >= static_cast<int>(sections_.size())) return {};
  const Section& sec = sections_[static_cast<size_t>(section)];
  return CGRectMake(0, sec.top, bounds().size.width, sec.headerHeight);
}

void UITableView::scrollToRowAtIndexPath(NSIndexPath p, UITableViewScrollPosition position, bool animated) {
  CGRect r = rectForRowAtIndexPath(p);
  // An invalid path gives an empty rect, so nothing scrolls. A row of height 0 is skipped too.
  if (r.size.height <= 0) return;
  const CGRect b = bounds();
  CGPoint o = b.origin;
  switch (position) {
    case UITableViewScrollPositionTop: o.y = r.origin.y; break;
    // For example, a row at 300 with height 44 in a 400-high view gives 322 - 200 = 122.
    case UITableViewScrollPositionMiddle: o.y = CGRectGetMidY(r) - b.size.height / 2; break;
    case UITableViewScrollPositionBottom: o.y = CGRectGetMaxY(r) - b.size.height; break;
    case UITableViewScrollPositionNone: scrollRectToVisible(r, animated); return;
  }
  CGPoint m = maxContentOffset();
  // The clamp keeps the offset between the top of the content and maxContentOffset.
  o.y = std::clamp(o.y, 0.0f, m.y);
  setContentOffset(o, animated);
}

// --- selection ---

void UITableView::selectRowAtIndexPath(NSIndexPath p, bool animated, UITableViewScrollPosition position) {
  ensureModel();
  if (!validPath(p)) return;
  if (selected_ && *selected_ != p)
    if (auto it = visible_.find(*selected_); it != visible_.end()) it->second->setSelected(false);
  selected_ = p;
  if (position != UITableViewScrollPositionNone) scrollToRowAtIndexPath(p, position, animated);
  if (auto it = visible_.find(p); it != visible_.end()) it->second->setSelected(true);
  // If the row's cell is not visible yet, the next layout marks it selected when it appears.
  setNeedsLayout();
}

void UITableView::deselectRowAtIndexPath(NSIndexPath p, bool) {
  // Only the current selection can be cleared. The delegate is not told.
  if (!selected_ || *selected_ != p) return;
  selected_.reset();
  if (auto it = visible_.find(p); it != visible_.end()) it->second->setSelected(false);
}

// --- editing ---

void UITableView::setEditing(bool editing, bool) {
  // Visible cells are restyled here. Cells made later get their editing state in layoutSubviews.
  if (editing == editing_) return;
  editing_ = editing;
  cancelConfirmation();
  for (auto& [p, c] : visible_) configureEditing(*c, p);
}

void UITableView::cancelConfirmation() {
  if (!confirming_) return;
  // The cell is reset only if it is still visible. The confirmation is cleared either way.
  if (auto it = visible_.find(*confirming_); it != visible_.end()) it->second->setShowingDeleteConfirmation(false, {});
  confirming_.reset();
}

void UITableView::deleteRowsAtIndexPaths(const std::vector<NSIndexPath>& paths, UITableViewRowAnimation) {
  ensureModel();
  // Counts valid deletions per section. After the reload, each such section should hold that many
  // fewer rows, so the data source must already have removed them. For example, 5 rows with 2
  // deleted should give 3, and any other count is logged.
  std::map<int, int> removed;
  for (auto& p : paths)
    if (validPath(p)) ++removed[p.section];
  if (selected_ && std::find(paths.begin(), paths.end(), *selected_) != paths.end()) selected_.reset();
  std::vector<int> before;
  for (auto& s : sections_) before.push_back(s.rows);
  reloadData();
  ensureModel();
  for (auto& [s, n] : removed)
    if (s < static_cast<int>(sections_.size()) && sections_[static_cast<size_t>(s)].rows != before[static_cast<size_t>(s)] - n)
      Log("table: section %d has %d rows after deleting %d of %d", s, sections_[static_cast<size_t>(s)].rows, n,
          before[static_cast<size_t>(s)]);
}

// Insertion rebuilds the whole model. The paths and the animation are not used.
void UITableView::insertRowsAtIndexPaths(const std::vector<NSIndexPath>&, UITableViewRowAnimation) { reloadData(); }

// --- the user ---

bool UITableView::userSelectRow(NSIndexPath p) {
  ensureModel();
  if (!validPath(p)) return false;
  // While editing, rows can be selected only if selectDuringEditing_ is set.
  if (editing_ && !selectDuringEditing_) return false;
  cancelConfirmation();
  scrollRectToVisible(rectForRowAtIndexPath(p), false);
  std::optional<NSIndexPath> old = selected_;
  // The selection is set before the delegate is told. didDeselect comes first, and only when a
  // different row was selected. Tapping the selected row again only repeats didSelect.
  selectRowAtIndexPath(p, false, UITableViewScrollPositionNone);
  if (tableDelegate_) {
    if (old && *old != p) tableDelegate_->didDeselectRowAtIndexPath(*this, *old);
    tableDelegate_->didSelectRowAtIndexPath(*this, p);
  }
  return true;
}

bool UITableView::userTapAccessory(NSIndexPath p) {
  ensureModel();
  if (!validPath(p)) return false;
  scrollRectToVisible(rectForRowAtIndexPath(p), false);
  if (tableDelegate_) tableDelegate_->accessoryButtonTappedForRowWithIndexPath(*this, p);
  return true;
}

bool UITableView::userDeleteRow(NSIndexPath p) {
  ensureModel();
  if (!editing_ || !validPath(p) || !dataSource_ || !dataSource_->canEditRowAtIndexPath(*this, p)) return false;
  UITableViewCellEditingStyle style =
      tableDelegate_ ? tableDelegate_->editingStyleForRowAtIndexPath(*this, p) : UITableViewCellEditingStyleDelete;
  if (style != UITableViewCellEditingStyleDelete) return false;
  cancelConfirmation();
  // The table changes no rows itself. Its model changes only when reloadData or
  // deleteRowsAtIndexPaths runs.
  dataSource_->commitEditingStyle(*this, UITableViewCellEditingStyleDelete, p);
  return true;
}

bool UITableView::userMoveRow(NSIndexPath from, NSIndexPath to) {
  ensureModel();
  if (!editing_ || !validPath(from) || !dataSource_ || !dataSource_->canMoveRowAtIndexPath(*this, from)) return false;
  if (to.section < 0 || to.section >= static_cast<int>(sections_.size())) return false;
  // Within one section the highest destination is rows-1, because the moving row leaves first. For
  // example, with 5 rows, (0,1) to (0,9) becomes (0,4). Another 5-row section accepts up to row 5,
  // which appends.
  int maxRow = sections_[static_cast<size_t>(to.section)].rows - (to.section == from.section ? 1 : 0);
  to.row = std::clamp(to.row, 0, std::max(0, maxRow));
  // Dropping a row on its own place counts as done without calling the data source.
  if (from == to) return true;
  dataSource_->moveRowAtIndexPath(*this, from, to);
  // The data source has the new order already; the cells follow it.
  if (selected_ && *selected_ == from) selected_ = to;
  // Sets the flag directly instead of calling reloadData, so no delete confirmation is cancelled
  // and reloads_ is not counted.
  needsReload_ = true;
  setNeedsLayout();
  return true;
}

void UITableView::didTap(CGPoint pt, const UITouch&) {
  auto path = indexPathForRowAtPoint(pt);
  if (!path) {
    // A tap outside the rows first dismisses any confirmation. Only when there is none is the
    // delegate told.
    if (confirming_) cancelConfirmation();
    else if (tableDelegate_) tableDelegate_->didTapOutsideRows(*this);
    return;
  }
  UITableViewCell* cell = cellForRowAtIndexPath(*path);
  // No cell is available for the hit row, so the tap does nothing.
  if (!cell) return;
  CGPoint local{pt.x - cell->frame().origin.x, pt.y - cell->frame().origin.y};
  if (editing_) {
    // Only the confirmation button of the row being confirmed deletes.
    if (confirming_ && *confirming_ == *path && CGRectContainsPoint(cell->deleteConfirmationRect(), local)) {
      userDeleteRow(*path);
      return;
    }
    if (confirming_) {
      // A tap anywhere else takes the confirmation away and does nothing more.
      cancelConfirmation();
      return;
    }
    if (CGRectContainsPoint(cell->deleteControlRect(), local) &&
        cell->editingStyle() == UITableViewCellEditingStyleDelete) {
      // Only rows with the Delete style arm a confirmation. The button title comes from the
      // delegate, or is "Delete" without one.
      confirming_ = *path;
      cell->setShowingDeleteConfirmation(
          true, tableDelegate_ ? tableDelegate_->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, *path)
                               : "Delete");
      return;
    }
    // Taps on the reorder control do nothing. Dragging is handled by the touch methods.
    if (CGRectContainsPoint(cell->reorderControlRect(), local)) return;
  }
  // The detail disclosure button takes taps only outside editing.
  if (cell->accessoryType() == UITableViewCellAccessoryDetailDisclosureButton && !editing_ &&
      CGRectContainsPoint(cell->accessoryRect(), local)) {
    userTapAccessory(*path);
    return;
  }
  userSelectRow(*path);
}

void UITableView::touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) {
  // Each touch sequence starts with no row being dragged.
  reordering_.reset();
  if (editing_ && !touches.empty()) {
    CGPoint pt = touches.front().location;
    if (auto path = indexPathForRowAtPoint(pt)) {
      UITableViewCell* cell = cellForRowAtIndexPath(*path);
      if (cell) {
        CGPoint local{pt.x - cell->frame().origin.x, pt.y - cell->frame().origin.y};
        // A touch down on an editing row's reorder control takes the whole gesture, and the scroll
        // view never sees it.
        if (CGRectContainsPoint(cell->reorderControlRect(), local)) {
          reordering_ = *path;
          return;
        }
      }
    }
  }
  UIScrollView::touchesBegan(touches, event);
}

void UITableView::touchesMoved(const std::vector<UITouch>& touches, const UIEvent& event) {
  // The scroll view is bypassed while a row is being dragged.
  if (reordering_) return;
  UIScrollView::touchesMoved(touches, event);
}

void UITableView::touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) {
  if (reordering_) {
    NSIndexPath from = *reordering_;
    reordering_.reset();
    if (touches.empty()) return;
    CGPoint pt = touches.front().location;
    auto to = indexPathForRowAtPoint(pt);
    if (!to) {
      // Past the last row: the end of the last section.
      int s = static_cast<int>(sections_.size()) - 1;
      if (s < 0) return;
      // The row count used as an index means after the last row. userMoveRow clamps it.
      to = NSIndexPath{s, sections_.back().rows};
    }
    userMoveRow(from, *to);
    return;
  }
  // Touches that are not reordering go to the scroll view.
  UIScrollView::touchesEnded(touches, event);
}

}  // namespace platform
