// The bookmarks screen over the bookmark store: reordering and deleting renumber the rows, renaming
// applies or cancels, switching pages ends the editing, and rows reopen what they recorded.

#include <gtest/gtest.h>

#include <set>

#include "PhoneShellFixture.h"
#include "application/Globals.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/UILabel.h"
#include "search/Bookmark.h"
#include "transport/TransportController.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/Menu.h"

using namespace platform;

namespace {
void fillCity(SQDB& db, int) {
  directory::addAddress(db);
  for (int k = 1; k <= 5; ++k) directory::addFirm(db, 100 + k, "Кофейня " + std::to_string(k), 1, 0, directory::kLenina9);
}
}  // namespace

class BookmarksScreenTest : public PhoneShellTest {
 protected:
  void SetUp() override {
    PhoneShellTest::SetUp();
    openCity(fillCity);
    // Five favourites, the newest on top: Кофейня 5 .. Кофейня 1.
    for (int k = 1; k <= 5; ++k) {
      SearchItem item;
      item.idnum = Value(100 + k);
      item.Name = "Кофейня " + std::to_string(k);
      item.Type = "f";
      ASSERT_TRUE(bookmarks().AddFavorite(item));
    }
    bookmarks().AddLastSearch("кофейня", Bookmark::kWhat);
    bookmarks().AddLastSearch("12", Bookmark::kRouteNumber);
    startPhone();
    gMenu->ShowBookmarks();
    settle();
  }

  // The rows as shown, "name:Index", from the table's own cells.
  std::vector<std::string> rows() {
    window->layoutAll();
    std::vector<std::string> out;
    UITableView& t = *gBookmarks->mView;
    for (int r = 0; r < t.numberOfRowsInSection(0); ++r) {
      UITableViewCell* c = t.cellForRowAtIndexPath({0, r});
      const BookmarkPtr& b = bookmarks().mList[static_cast<size_t>(r)];
      out.push_back((c ? c->visibleText() : std::string("?")) + ":" + std::to_string(b->Index));
    }
    return out;
  }
  void startEditing() {
    tap(*gBookmarks->ChangeButton);
    ASSERT_TRUE(gBookmarks->mView->isEditing());
  }
  std::string nameOf(int index) {
    for (const auto& [key, b] : bookmarks().mFavorites)
      if (b->Index == index) return b->Name;
    return "none";
  }
};

TEST_F(BookmarksScreenTest, MovingAndDeletingRenumberTheRows) {
  using V = std::vector<std::string>;
  EXPECT_EQ(rows(), (V{"Кофейня 5:4", "Кофейня 4:3", "Кофейня 3:2", "Кофейня 2:1", "Кофейня 1:0"}));
  startEditing();
  EXPECT_EQ(gBookmarks->ChangeButton->currentTitle(), "Готово");
  EXPECT_EQ(gBookmarks->mHelpLabel->text(), Bookmarks::kEditingHelp);

  // Row 0 to row 2: the rows between take Index = count - position - 1.
  ASSERT_TRUE(gBookmarks->mView->userMoveRow({0, 0}, {0, 2}));
  EXPECT_EQ(rows(), (V{"Кофейня 4:4", "Кофейня 3:3", "Кофейня 5:2", "Кофейня 2:1", "Кофейня 1:0"}));
  // The last row goes, with its confirmation button "Удалить"; the rows above it keep their numbers.
  EXPECT_EQ(gBookmarks->titleForDeleteConfirmationButtonForRowAtIndexPath(*gBookmarks->mView, {0, 4}), "Удалить");
  ASSERT_TRUE(gBookmarks->mView->userDeleteRow({0, 4}));
  EXPECT_EQ(rows(), (V{"Кофейня 4:3", "Кофейня 3:2", "Кофейня 5:1", "Кофейня 2:0"}));
  EXPECT_EQ(bookmarks().mFavorites.size(), 4u);
  EXPECT_EQ(nameOf(1), "Кофейня 5");

  // The order is what the next start shows.
  tap(*gBookmarks->ChangeButton);
  gBookmarks->close();
  settle();
  app->SaveConfig();
  root.reset();
  window->layoutAll();
  newApp();
  startPhone();
  gMenu->ShowBookmarks();
  settle();
  EXPECT_EQ(rows(), (V{"Кофейня 4:3", "Кофейня 3:2", "Кофейня 5:1", "Кофейня 2:0"}));
}

TEST_F(BookmarksScreenTest, RenamingAppliesOrCancelsThroughThePanel) {
  startEditing();
  struct Case {
    const char* typed;
    bool apply;
    const char* shown;
  } cases[] = {
      {"Любимое кафе", true, "Любимое кафе"},
      {"Другое имя", false, "Любимое кафе"},
      {"   ", true, "Любимое кафе"},  // a blank name would leave an empty row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // A row chosen while editing opens the panel with its name and stays selected.
    ASSERT_TRUE(gBookmarks->mView->userSelectRow({0, 1}));
    settle();
    EXPECT_EQ(gBookmarks->mNameView->frame().origin.x, 0);
    EXPECT_EQ(gBookmarks->mNameView->alpha(), 1);
    EXPECT_TRUE(gBookmarks->mNameField->isFirstResponder());
    EXPECT_EQ(gBookmarks->mNameField->text(), bookmarks().mList[1]->Name);
    EXPECT_TRUE(gBookmarks->mView->indexPathForSelectedRow());
    gBookmarks->mNameField->setText("");
    window->sendText(c.typed);
    if (c.apply) gBookmarks->nameapply();
    else gBookmarks->namecancel();
    settle();
    EXPECT_EQ(bookmarks().mList[1]->Name, c.shown);
    EXPECT_EQ(rows()[1], std::string(c.shown) + ":3");
    EXPECT_EQ(gBookmarks->mNameView->frame().origin.x, Bookmarks::kNameViewHiddenX);
    EXPECT_EQ(gBookmarks->mNameView->alpha(), 0);
    EXPECT_FALSE(gBookmarks->mNameField->isFirstResponder());
    EXPECT_FALSE(gBookmarks->mView->indexPathForSelectedRow());
  }
}

TEST_F(BookmarksScreenTest, SwitchingPagesEndsTheEditingAndTheSamePageDoesNothing) {
  startEditing();
  UINavigationItem* top = gBookmarks->mNavigation->topItem();
  ASSERT_FALSE(top->leftBarButtonItem()) << "the back item stays while editing";

  int reloads = gBookmarks->mView->reloadCount();
  gBookmarks->showPage(0);
  EXPECT_TRUE(gBookmarks->mView->isEditing());
  EXPECT_EQ(gBookmarks->mView->reloadCount(), reloads);

  // The page switch's second segment, as a finger picks it.
  UISegmentedControl& pages = *gBookmarks->PageSwitch;
  tapAt(pages.convertPointToView(CGPointMake(pages.bounds().size.width * 3 / 4, 15), nullptr));
  EXPECT_EQ(bookmarks().Page, 1);
  EXPECT_FALSE(gBookmarks->mView->isEditing());
  EXPECT_TRUE(top->leftBarButtonItem()) << "the back item did not come back";
  EXPECT_FALSE(top->backBarButtonItem());
  EXPECT_EQ(top->title(), "Последние");
  EXPECT_EQ(gBookmarks->mHelpLabel->text(), Bookmarks::kRecentHelp);
  EXPECT_EQ(gBookmarks->ChangeButton->currentTitle(), "Очистить");
  EXPECT_EQ(rows().size(), 2u);

  // "Очистить" empties the page at once.
  tap(*gBookmarks->ChangeButton);
  EXPECT_TRUE(rows().empty());
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

TEST_F(BookmarksScreenTest, RowsReopenWhatTheyRecordedThroughTheirController) {
  // A favourite opens its firm card.
  ASSERT_TRUE(gBookmarks->mView->userSelectRow({0, 2}));
  ASSERT_TRUE(search().CurrentSearchItem);
  EXPECT_EQ(search().CurrentSearchItem->Name, "Кофейня 3");
  EXPECT_EQ(bookmarks().mLastBookmark, bookmarks().mList[2]);
  EXPECT_FALSE(gBookmarks->mView->indexPathForSelectedRow());

  // Its detail button replays it (a favourite goes to the map).
  search().CurrentSearchItem.reset();
  ASSERT_TRUE(gBookmarks->mView->userTapAccessory({0, 0}));
  EXPECT_FALSE(search().CurrentSearchItem);
  EXPECT_EQ(bookmarks().mLastBookmark, bookmarks().mList[0]);

  // Recent searches run again (the card just opened is one of them now).
  gBookmarks->showPage(1);
  auto rowOf = [&](int type) {
    for (size_t i = 0; i < bookmarks().mList.size(); ++i)
      if (bookmarks().mList[i]->Type == type) return static_cast<int>(i);
    return -1;
  };
  ASSERT_GE(rowOf(Bookmark::kWhat), 0);
  ASSERT_TRUE(gBookmarks->mView->userSelectRow({0, rowOf(Bookmark::kWhat)}));
  EXPECT_EQ(search().Screen->whatText(), "кофейня") << "the phone search screen shows the replayed text";
  EXPECT_EQ(resultNames().size(), 5u);
  ASSERT_GE(rowOf(Bookmark::kRouteNumber), 0);
  gTransportController->LastSearchByRouteList = false;
  ASSERT_TRUE(gBookmarks->mView->userSelectRow({0, rowOf(Bookmark::kRouteNumber)}));
  EXPECT_TRUE(gTransportController->LastSearchByRouteList) << "no route search ran";
}

TEST_F(BookmarksScreenTest, BackButtonNamesWhereBackLeads) {
  EXPECT_EQ(gBookmarks->BackButton->currentTitle(), "  Меню");
  gBookmarks->close();
  gMenu->ConfigClick();
  root->ShowView(gBookmarks, true);
  EXPECT_EQ(gBookmarks->BackButton->currentTitle(), "  Назад");
}

// Captions such as "Информация:" are wider than their 70 points in the 14-point font: the only (or
// upper) caption of a recent search shrinks until it fits, in the font it is drawn in.
TEST_F(BookmarksScreenTest, RecentSearchCaptionsShrinkToFitTheirWidth) {
  font.reset();
  TextMetrics::setCurrent(nullptr);
  for (auto [name, type] : std::vector<std::pair<std::string, int>>{{"Академия", Bookmark::kFirmCard},
                                                                    {"Школа № 12", Bookmark::kStop},
                                                                    {"улица Ленина, 7", Bookmark::kAddress},
                                                                    {"аптека#!#Садовая", Bookmark::kWhatWhere},
                                                                    {"Школа#!#Вокзал", Bookmark::kStartEnd}})
    bookmarks().AddLastSearch(name, type);
  gBookmarks->showPage(1);
  window->layoutAll();
  UITableView& t = *gBookmarks->mView;
  std::set<std::string> seen;
  for (int r = 0; r < t.numberOfRowsInSection(0); ++r) {
    UITableViewCell* cell = t.cellForRowAtIndexPath({0, r});
    ASSERT_TRUE(cell);
    // The captions are the labels without a tag, the only (or upper) one first.
    std::vector<UILabel*> captions;
    for (const auto& v : cell->contentView()->subviews())
      if (auto* l = dynamic_cast<UILabel*>(v.get()); l && l->tag() == 0 && !l->isHidden() && !l->text().empty())
        captions.push_back(l);
    ASSERT_FALSE(captions.empty()) << "row " << r;
    for (UILabel* l : captions) {
      SCOPED_TRACE(l->text());
      seen.insert(l->text());
      EXPECT_LE(TextMetrics::current().sizeWithFont(l->text(), l->fittedFont()).width, l->bounds().size.width);
    }
    if (captions.size() == 2) {
      EXPECT_EQ(captions[1]->fittedFont().pointSize(), 14.0) << "the lower caption keeps its size";
    }
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Информация:", "Остановка:", "Место:", "Что:", "Где:", "Начало:", "Конец:",
                                         "Поиск:", "Транспорт:"}));
}
