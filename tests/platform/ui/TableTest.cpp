/*
 * Tests a table view driven by Rows, which keeps the row names and logs each delegate callback as
 * a string, so each test compares that log and the names with what a scroll, tap, touch or edit
 * should produce. The fixture's table helper fills Rows, builds a 320 x 460 table at y 20, wires
 * it to Rows, reloads it and lays out the window. inRow turns a spot in a row into window
 * coordinates for the window's taps and touches. The last test uses its own three-section source
 * to check row, header and content geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/ui/UITableView.h"
#include "support/UiFixture.h"

using namespace platform;

namespace {

// A table of named rows in one section; rows can move and be deleted; every callback is noted.
struct Rows : UITableViewDataSource, UITableViewDelegate {
  // The model behind every row: row p.row reads names[p.row], so a move or delete must change this
  // vector in step with the table.
  std::vector<std::string> names;
  std::vector<std::string> log;
  // Counts cells built because the reuse queue was empty; the first test uses it to show that
  // scrolling reuses cells.
  int made = 0;
  bool movable = true;
  std::optional<NSIndexPath> insertOnly;  // this row has the insert style; others delete
  int numberOfRowsInSection(UITableView&, int) override { return static_cast<int>(names.size()); }
  UITableViewCellPtr cellForRowAtIndexPath(UITableView& t, NSIndexPath p) override {
    // A reused cell still holds its old row's text, which is why the text is set on every call,
    // not just for new cells.
    auto cell = t.dequeueReusableCellWithIdentifier("Row");
    if (!cell) {
      cell = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "Row");
      ++made;
    }
    cell->setText(names[static_cast<size_t>(p.row)]);
    return cell;
  }
  bool canMoveRowAtIndexPath(UITableView&, NSIndexPath) override { return movable; }
  // to.row indexes the list after the removal: names 0, 2, 3, 4 moved 0->2 become 2, 3, 4 and then
  // 2, 3, 0, 4.
  void moveRowAtIndexPath(UITableView&, NSIndexPath from, NSIndexPath to) override {
    std::string n = names[static_cast<size_t>(from.row)];
    names.erase(names.begin() + from.row);
    names.insert(names.begin() + to.row, n);
    log.push_back("move " + std::to_string(from.row) + "->" + std::to_string(to.row));
  }
  void commitEditingStyle(UITableView& t, UITableViewCellEditingStyle, NSIndexPath p) override {
    // Logged before the erase, since afterwards names[p.row] is the next row's name.
    log.push_back("delete " + names[static_cast<size_t>(p.row)]);
    names.erase(names.begin() + p.row);
    // The model shrinks first, so any count the table reads while deleting the row already leaves
    // it out.
    t.deleteRowsAtIndexPaths({p}, UITableViewRowAnimationFade);
  }
  void didSelectRowAtIndexPath(UITableView&, NSIndexPath p) override { log.push_back("select " + std::to_string(p.row)); }
  void accessoryButtonTappedForRowWithIndexPath(UITableView&, NSIndexPath p) override {
    log.push_back("accessory " + std::to_string(p.row));
  }
  UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView&, NSIndexPath p) override {
    // With insertOnly empty, every row gets the delete style.
    return insertOnly && *insertOnly == p ? UITableViewCellEditingStyleInsert : UITableViewCellEditingStyleDelete;
  }
  std::string titleForDeleteConfirmationButtonForRowAtIndexPath(UITableView&, NSIndexPath) override { return "Удалить"; }
};

class TableTest : public uitest::UiFixture {
 protected:
  // Appends to rows.names without clearing it, so each Rows gets one call; rows is passed by
  // address and must outlive the table's calls into it.
  std::shared_ptr<UITableView> table(Rows& rows, int n) {
    for (int i = 0; i < n; ++i) rows.names.push_back("строка " + std::to_string(i));
    auto t = add(std::make_shared<UITableView>(CGRectMake(0, 20, 320, 460)));
    t->setDataSource(&rows);
    t->setDelegate(&rows);
    // Reload and lay out, so that the visible rows already have cells when the test reads them.
    t->reloadData();
    window->layoutAll();
    return t;
  }
  // The window point of a place in a row.
  CGPoint inRow(UITableView& t, int row, float x) {
    // The row's rect is in table coordinates; x is taken as-is and y is the row's middle, so x =
    // 300 means near the table's right edge.
    CGRect r = t.rectForRowAtIndexPath({0, row});
    return t.convertPointToView(CGPointMake(x, CGRectGetMidY(r)), nullptr);
  }
};

TEST_F(TableTest, OnlyVisibleRowsHaveCellsAndScrolledOutCellsAreReusedClean) {
  Rows rows;
  auto t = table(rows, 50);
  EXPECT_EQ(t->visibleCells().size(), 11u);  // 460 / 44, the last one partly
  EXPECT_EQ(rows.made, 11);
  // Row 30 lies below the visible eleven, so it has no cell.
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 30}), nullptr);
  // Select row 2 and scroll it away: its cell comes back for another row, unselected.
  t->selectRowAtIndexPath({0, 2}, false, UITableViewScrollPositionNone);
  UITableViewCell* selectedCell = t->cellForRowAtIndexPath({0, 2});
  ASSERT_TRUE(selectedCell && selectedCell->isSelected());
  t->scrollToRowAtIndexPath({0, 30}, UITableViewScrollPositionTop, false);
  window->layoutAll();
  // At most one cell beyond the first eleven is built; the rest come back from the queue.
  EXPECT_LE(rows.made, 12);  // the cells that scrolled out serve the new rows
  UITableViewCell* c30 = t->cellForRowAtIndexPath({0, 30});
  ASSERT_NE(c30, nullptr);
  EXPECT_EQ(c30->text(), "строка 30");
  for (UITableViewCell* c : t->visibleCells()) EXPECT_FALSE(c->isSelected()) << c->text();
  // Scrolling back shows row 2 selected again, whichever cell it gets.
  t->scrollToRowAtIndexPath({0, 0}, UITableViewScrollPositionTop, false);
  window->layoutAll();
  // The table remembers the selected index path, not the cell, and marks whichever cell shows row
  // 2.
  EXPECT_TRUE(t->cellForRowAtIndexPath({0, 2})->isSelected());
  EXPECT_EQ(t->indexPathForCell(t->cellForRowAtIndexPath({0, 4})), (NSIndexPath{0, 4}));
}

TEST_F(TableTest, SelectionFromCodeIsSilentAndATapIsNot) {
  Rows rows;
  auto t = table(rows, 5);
  // Selecting from code does not call didSelectRowAtIndexPath, so the log stays empty.
  t->selectRowAtIndexPath({0, 3}, false, UITableViewScrollPositionNone);
  EXPECT_TRUE(rows.log.empty());
  EXPECT_EQ(t->indexPathForSelectedRow(), (NSIndexPath{0, 3}));
  window->tap(inRow(*t, 1, 100));
  EXPECT_EQ(rows.log, std::vector<std::string>{"select 1"});
  // The tap on row 1 moved the selection, so row 3 is no longer selected.
  EXPECT_FALSE(t->cellForRowAtIndexPath({0, 3})->isSelected());
  // The blue button of a row is its own target.
  t->cellForRowAtIndexPath({0, 4})->setAccessoryType(UITableViewCellAccessoryDetailDisclosureButton);
  // x = 300 hits the accessory button at the row's right end and logs only "accessory 4"; x = 100
  // then selects the row.
  window->tap(inRow(*t, 4, 300));
  window->tap(inRow(*t, 4, 100));
  EXPECT_EQ(rows.log, (std::vector<std::string>{"select 1", "accessory 4", "select 4"}));
}

TEST_F(TableTest, EditingDeletesThroughTheConfirmationAndMovesByTheGrip) {
  Rows rows;
  auto t = table(rows, 5);
  t->setEditing(true);
  window->layoutAll();
  UITableViewCell* c1 = t->cellForRowAtIndexPath({0, 1});
  ASSERT_EQ(c1->editingStyle(), UITableViewCellEditingStyleDelete);
  ASSERT_FALSE(CGRectIsEmpty(c1->reorderControlRect()));
  // Tapping a row while editing selects nothing unless allowed.
  window->tap(inRow(*t, 0, 160));
  EXPECT_TRUE(rows.log.empty());
  // The red circle, then the confirmation button.
  window->tap(inRow(*t, 1, 15));
  ASSERT_TRUE(c1->showingDeleteConfirmation());
  CGRect confirm = c1->deleteConfirmationRect();
  // The confirmation rect is in cell coordinates; adding the cell's y origin gives table
  // coordinates, while x is used unchanged because the cell starts at x 0.
  window->tap(t->convertPointToView(CGPointMake(CGRectGetMidX(confirm), c1->frame().origin.y + CGRectGetMidY(confirm)), nullptr));
  EXPECT_EQ(rows.log, std::vector<std::string>{"delete строка 1"});
  window->layoutAll();
  EXPECT_EQ(t->numberOfRowsInSection(0), 4);
  // The rows below the deleted one move up, so index 1 now shows the old row 2.
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 1})->text(), "строка 2");
  // Drag row 0 by its grip onto row 2.
  window->dispatchTouches(UITouchPhase::Began, {{0, inRow(*t, 0, 305)}});
  window->dispatchTouches(UITouchPhase::Moved, {{0, inRow(*t, 2, 305)}});
  window->dispatchTouches(UITouchPhase::Ended, {{0, inRow(*t, 2, 305)}});
  EXPECT_EQ(rows.log.back(), "move 0->2");
  EXPECT_EQ(rows.names, (std::vector<std::string>{"строка 2", "строка 3", "строка 0", "строка 4"}));
  window->layoutAll();
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 2})->text(), "строка 0");
  // With selection allowed during editing, a tap on the middle of a row selects it.
  t->setAllowsSelectionDuringEditing(true);
  window->tap(inRow(*t, 3, 160));
  EXPECT_EQ(rows.log.back(), "select 3");
}

TEST_F(TableTest, EveryPointOfTheConfirmationDeletesEvenOverTheGrip) {
  // The confirmation stands where the grip of a movable row is: while it shows, a press there is
  // the button's, from its left edge to its right one.
  const float fromLeft[] = {1, 36, 44, 50, 71};
  // Offsets 1 to 71 run across the 72-wide confirmation, including where the grip would be; each
  // pass builds a fresh Rows and table.
  for (float dx : fromLeft) {
    SCOPED_TRACE(dx);
    Rows rows;
    auto t = table(rows, 3);
    t->setEditing(true);
    window->layoutAll();
    UITableViewCell* c1 = t->cellForRowAtIndexPath({0, 1});
    window->tap(inRow(*t, 1, 15));
    ASSERT_TRUE(c1->showingDeleteConfirmation());
    const CGRect confirm = c1->deleteConfirmationRect();
    ASSERT_EQ(confirm.size.width, 72);
    // inRow takes a table x, and confirm.origin.x equals it because the cell starts at x 0.
    window->tap(inRow(*t, 1, confirm.origin.x + dx));
    EXPECT_EQ(rows.log, std::vector<std::string>{"delete строка 1"});
    // Removing the table keeps the next pass's taps from reaching this one.
    t->removeFromSuperview();
  }
}

TEST_F(TableTest, EditingStylesAndRowsThatCannotMove) {
  Rows rows;
  // Rows that cannot move get no grip, and moving them is refused; row 2 alone gets the insert
  // style.
  rows.movable = false;
  rows.insertOnly = NSIndexPath{0, 2};
  auto t = table(rows, 4);
  t->setEditing(true);
  window->layoutAll();
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 0})->editingStyle(), UITableViewCellEditingStyleDelete);
  EXPECT_EQ(t->cellForRowAtIndexPath({0, 2})->editingStyle(), UITableViewCellEditingStyleInsert);
  EXPECT_TRUE(CGRectIsEmpty(t->cellForRowAtIndexPath({0, 0})->reorderControlRect()));
  // Refused moves call nothing, so nothing is logged.
  EXPECT_FALSE(t->userMoveRow({0, 0}, {0, 3}));
  EXPECT_FALSE(t->userDeleteRow({0, 2}));  // an insert row cannot be deleted
  EXPECT_TRUE(t->userDeleteRow({0, 3}));
  t->setEditing(false);
  window->layoutAll();
  EXPECT_FALSE(t->cellForRowAtIndexPath({0, 0})->isEditing());
  EXPECT_FALSE(t->userDeleteRow({0, 0}));  // not while not editing
  // Only the delete done while editing reached the data source.
  EXPECT_EQ(rows.log, std::vector<std::string>{"delete строка 3"});
}

TEST_F(TableTest, SectionsHeightsAndTitles) {
  struct Sections : UITableViewDataSource, UITableViewDelegate {
    int numberOfSectionsInTableView(UITableView&) override { return 3; }
    // Section 1 is empty; section 0 rows are 30 tall, and -1 leaves the rest at the default: 88
    // for two rows, so 44 each.
    int numberOfRowsInSection(UITableView&, int s) override { return s == 1 ? 0 : 2; }
    UITableViewCellPtr cellForRowAtIndexPath(UITableView&, NSIndexPath p) override {
      auto c = std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, "");
      c->setText(std::to_string(p.section) + "." + std::to_string(p.row));
      return c;
    }
    std::string titleForHeaderInSection(UITableView&, int s) override { return s == 2 ? "Адрес" : ""; }
    float heightForRowAtIndexPath(UITableView&, NSIndexPath p) override { return p.section == 0 ? 30 : -1; }
  } ds;
  auto t = add(std::make_shared<UITableView>(CGRectMake(0, 20, 320, 460)));
  t->setDataSource(&ds);
  t->setDelegate(&ds);
  EXPECT_EQ(t->numberOfSections(), 3);
  EXPECT_EQ(t->rectForRowAtIndexPath({0, 1}).origin.y, 30);
  EXPECT_EQ(t->rectForHeaderInSection(2).origin.y, 60);
  // Section 0 ends at 2 x 30 = 60. The empty section 1, with no title, takes no height. Section
  // 2's header is 22 tall, so its first row starts at 82, and the content is 60 + 22 + 88 = 170.
  EXPECT_EQ(t->rectForRowAtIndexPath({2, 0}).origin.y, 60 + 22);
  EXPECT_EQ(t->contentSize().height, 60 + 22 + 88);
  window->layoutAll();
  bool titled = false;
  // After layout, the header for section 2 is a subview of the table showing its title.
  for (auto& v : t->subviews())
    if (v->visibleText() == "Адрес") titled = true;
  EXPECT_TRUE(titled);
}

}  // namespace
