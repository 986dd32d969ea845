// The directory screen: when the bars search, the result rows and the next-page row, the suggestions,
// the rubric tree, the firm card's sections and the ways back out of it.

#include <gtest/gtest.h>

#include <set>

#include "SearchScreenFixture.h"
#include "search/BookmarkController.h"
#include "search/SearchController.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/RubricTableCell.h"
#include "support/CityWriter.h"

using namespace platform;

namespace {

constexpr int kCafes = 45;

// 45 cafés (Кафе 1 .. Кафе 45) at Ленина 9, the pharmacy of the card tests with a second e-mail and
// site at its Ленина 9 office, a firm with nothing to show on its card, and a rubric tree:
//  Аптеки        5    (the pharmacy's)
//  Еда           1
//    Кафе        11   (all the cafés)
//    Пекарни     12
//  Банки         3
void fillCity(SQDB& db, int city) {
  directory::fillFirm(db, city);
  directory::insert(db, "db_email", {21, "office@apteka.ru"});
  directory::insert(db, "db_http", {21, "apteka.ru/lenina"});
  directory::insert(db, "db_vchars_tsv", {"Аптека Здоровье", "branch", directory::kFirm});
  struct R {
    int id;
    const char* name;
    int parent;
  } rubrics[] = {{1, "Еда", 0}, {11, "Кафе", 1}, {12, "Пекарни", 1}, {3, "Банки", 0}};
  for (const auto& r : rubrics) directory::insert(db, "db_rub", {r.id, r.name, r.parent ? Value(r.parent) : Value()});
  for (int k = 1; k <= kCafes; ++k) directory::addFirm(db, 100 + k, "Кафе " + std::to_string(k), 1, 11, directory::kLenina9);
  directory::addFirm(db, 90, "Бюро Пустое", 1, 0, 0);
}

SearchItemPtr firm(int id, const std::string& name) {
  auto item = std::make_shared<SearchItem>();
  item->idnum = Value(id);
  item->Name = name;
  item->Type = "f";
  return item;
}

}  // namespace

class DirectoryScreenTest : public SearchScreenTest {
 protected:
  void SetUp() override {
    SearchScreenTest::SetUp();
    openCity(fillCity);
    startPhone();
    settle();
  }
  SearchController& s() { return *gSearchController; }
};

TEST_F(DirectoryScreenTest, TheBarsSearchFromTwoLettersInEitherField) {
  openSearch();
  ASSERT_EQ(gSearchController->Screen, &screen());
  struct Case {
    const char* what;
    const char* where;
    bool searches;
  } cases[] = {
      {"к", "", false},       // one Cyrillic letter is two bytes, still one letter
      {"к", "л", false},      // one in each field is not enough either
      {"", "", false},        //
      {"ка", "", true},       //
      {"", "ле", true},       //
      {"ф", "ленина", true},  // either field may carry it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + "|" + c.where);
    platform::AlertView::resetAll();
    s().SearchDoneList.clear();
    s().ShowSearchResult = false;
    typeInto(*screen().WhatSearch, c.what);
    typeInto(*screen().WhereSearch, c.where);
    pressSearch();
    const bool searched = s().ShowSearchResult || !shownAlerts().empty();
    EXPECT_EQ(searched, c.searches);
  }
}

TEST_F(DirectoryScreenTest, ResultPagesEndWithTheNextPageRowUntilTheLastPage) {
  openSearch();
  typeInto(*screen().WhatSearch, "кафе");
  pressSearch();
  UITableView& table = *screen().SearchTable;
  std::vector<std::string> shown = rows(table);
  ASSERT_EQ(shown.size(), 21u);
  EXPECT_EQ(cell(table, 0, 20)->reuseIdentifier(), "NextPageCell");
  EXPECT_TRUE(screen().NextPageView->isDescendantOfView(cell(table, 0, 20).get()));
  EXPECT_EQ(cell(table, 0, 0)->reuseIdentifier(), "SearchCell");
  EXPECT_FALSE(screen().WhatSearch->isEditing()) << "a search that found rows puts the keyboard away";

  // The next-page button, as a finger finds it in the last row.
  for (size_t expected : {41u, 45u}) {
    table.scrollToRowAtIndexPath({0, table.numberOfRowsInSection(0) - 1}, UITableViewScrollPositionBottom, false);
    window->layoutAll();
    UIView* button = screen().NextPageView->subviews().front().get();
    tap(*button);
    EXPECT_TRUE(screen().NextPageIndicator->isAnimating()) << "the spinner is drawn before the page is read";
    settle(SearchController::kNextPageDelay + 0.05);
    EXPECT_FALSE(screen().NextPageIndicator->isAnimating());
    shown = rows(table);
    EXPECT_EQ(shown.size(), expected);
  }
  EXPECT_EQ(cell(table, 0, 44)->reuseIdentifier(), "SearchCell") << "no next-page row after the last page";
  std::set<std::string> names(shown.begin(), shown.end());
  EXPECT_EQ(names.size(), 45u) << "every café once";
}

// Another program holds the city file past a statement's wait (a change spilled into it, a long
// commit): the next page and a typed search say so, and the table keeps what it showed, the rows
// and the way to the next page; once the program is done the same search finds.
TEST_F(DirectoryScreenTest, ASearchWhileAnotherProgramWritesTheCityKeepsTheTableAndSaysWhy) {
  openSearch();
  typeInto(*screen().WhatSearch, "кафе");
  pressSearch();
  UITableView& table = *screen().SearchTable;
  const std::vector<std::string> firstPage = rows(table);
  ASSERT_EQ(firstPage.size(), 21u) << "20 cafés and the next-page row";
  const std::vector<std::string> told{
      "VelKor: Файл города сейчас записывает другая программа. Попробуйте ещё раз, когда она закончит."};

  testsupport::CityWriter writer(docs.file("city1.db3"),
                                 "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');");
  ASSERT_TRUE(writer.started());
  table.scrollToRowAtIndexPath({0, 20}, UITableViewScrollPositionBottom, false);
  window->layoutAll();
  tap(*screen().NextPageView->subviews().front());
  settle(SearchController::kNextPageDelay + 0.05);
  EXPECT_EQ(shownAlerts(), told);
  EXPECT_EQ(rows(table), firstPage);
  EXPECT_FALSE(screen().NextPageIndicator->isAnimating());
  dismissAlerts();

  typeInto(*screen().WhatSearch, "аптека");
  const std::vector<std::string> typing = rows(table);
  pressSearch();
  settle();
  EXPECT_EQ(shownAlerts(), told);
  EXPECT_EQ(rows(table), typing);
  dismissAlerts();

  ASSERT_TRUE(writer.finish());
  pressSearch();
  settle();
  EXPECT_TRUE(shownAlerts().empty());
  EXPECT_EQ(rows(table), std::vector<std::string>{"Аптека Здоровье"});
}

TEST_F(DirectoryScreenTest, SuggestionsShowOnFocusAndRunWhenChosen) {
  openSearch();
  typeInto(*screen().WhatSearch, "кафе");
  typeInto(*screen().WhereSearch, "ленина");
  pressSearch();
  ASSERT_TRUE(s().ShowSearchResult);
  typeInto(*screen().WhereSearch, "");
  typeInto(*screen().WhatSearch, "кафе 1");
  pressSearch();
  ASSERT_TRUE(s().ShowSearchResult);

  // Focus on an empty field lists the recent searches as suggestions: two lines when both texts
  // are there, one larger line otherwise.
  typeInto(*screen().WhatSearch, "");
  EXPECT_FALSE(s().ShowSearchResult);
  UITableView& table = *screen().SearchTable;
  EXPECT_EQ(rows(table), (std::vector<std::string>{"Что: кафе 1", "Что: кафе\nГде: ленина"}));
  EXPECT_EQ(cell(table, 0, 0)->textLabel()->font().pointSize(), 18);
  EXPECT_EQ(cell(table, 0, 1)->textLabel()->font().pointSize(), 14);
  EXPECT_EQ(cell(table, 0, 1)->reuseIdentifier(), "SearchNearCell");

  // Choosing one fills both fields and searches.
  table.userSelectRow({0, 1});
  EXPECT_EQ(screen().WhatSearch->text(), "кафе");
  EXPECT_EQ(screen().WhereSearch->text(), "ленина");
  EXPECT_TRUE(s().ShowSearchResult);
  EXPECT_EQ(s().SearchDoneList.size(), 20u);
  EXPECT_FALSE(table.indexPathForSelectedRow()) << "rows are deselected after the tap";
}

TEST_F(DirectoryScreenTest, ARubricOpensClosesAndALeafSearchesItsFirms) {
  openSearch();
  tap(*screen().ClearButton);
  EXPECT_EQ(screen().currentView, screen().RubricView);
  EXPECT_TRUE(screen().RubIndicator->isAnimating());
  settle(SearchController::kRubricLoadDelay + 0.05);
  EXPECT_FALSE(screen().RubIndicator->isAnimating());
  UITableView& table = *screen().RubricTable;
  EXPECT_TRUE(table.scrollsToTop());
  EXPECT_FALSE(screen().SearchTable->scrollsToTop());
  ASSERT_EQ(rows(table), (std::vector<std::string>{"Аптеки", "Банки", "Еда"}));

  // The sign and the name follow the level and whether there are sub-rubrics, also in reused rows.
  auto banks = std::dynamic_pointer_cast<RubricTableCell>(cell(table, 0, 1));
  ASSERT_TRUE(banks);
  EXPECT_TRUE(banks->Sign->isHidden());
  EXPECT_EQ(banks->Name->frame().origin.x, 22);
  auto food = std::dynamic_pointer_cast<RubricTableCell>(cell(table, 0, 2));
  EXPECT_FALSE(food->Sign->isHidden());
  EXPECT_EQ(food->Sign->frame(), CGRectMake(7, 16, 13, 13));
  EXPECT_EQ(food->Name->frame(), CGRectMake(42, 0, 273, 40));
  EXPECT_EQ(food->Sign->currentBackgroundImage(), UIImage::imageNamed("plus.png"));

  // Twice on a rubric with sub-rubrics: open, then closed, and no search.
  table.userSelectRow({0, 2});
  EXPECT_EQ(rows(table), (std::vector<std::string>{"Аптеки", "Банки", "Еда", "Кафе", "Пекарни"}));
  auto cafes = std::dynamic_pointer_cast<RubricTableCell>(cell(table, 0, 3));
  EXPECT_EQ(cafes->Name->frame(), CGRectMake(42, 0, 273, 40)) << "level 1, no sign: 20 + 22";
  EXPECT_TRUE(cafes->Sign->isHidden());
  EXPECT_EQ(std::dynamic_pointer_cast<RubricTableCell>(cell(table, 0, 2))->Sign->currentBackgroundImage(),
            UIImage::imageNamed("minus.png"));
  table.userSelectRow({0, 2});
  EXPECT_EQ(rows(table), (std::vector<std::string>{"Аптеки", "Банки", "Еда"}));
  EXPECT_TRUE(s().SearchDoneList.empty());
  EXPECT_TRUE(shownAlerts().empty());

  // A leaf closes the tree and lists its firms.
  table.userSelectRow({0, 2});
  table.userSelectRow({0, 3});
  EXPECT_EQ(screen().currentView, screen().SearchView);
  EXPECT_EQ(s().ThemeNum, 11);
  EXPECT_EQ(rows(*screen().SearchTable).size(), 21u);
  EXPECT_TRUE(screen().SearchTable->scrollsToTop());
  EXPECT_FALSE(table.scrollsToTop());
}

TEST_F(DirectoryScreenTest, TheRubricFilterGreysMatchesAndDraggingPutsTheKeyboardAway) {
  openSearch();
  screen().SearchViewClearClick();
  settle(SearchController::kRubricLoadDelay + 0.05);
  typeInto(*screen().RubricSearch, "пекар");
  UITableView& table = *screen().RubricTable;
  ASSERT_EQ(rows(table), (std::vector<std::string>{"Еда", "Пекарни"}));
  auto hit = std::dynamic_pointer_cast<RubricTableCell>(cell(table, 0, 1));
  auto parent = std::dynamic_pointer_cast<RubricTableCell>(cell(table, 0, 0));
  EXPECT_NE(hit->Name->textColor(), parent->Name->textColor()) << "the match is grey, its parent black";
  EXPECT_EQ(parent->Name->textColor(), UIColor::blackColor());

  ASSERT_TRUE(screen().RubricSearch->isEditing());
  CGPoint from = table.convertPointToView(CGPointMake(160, 60), nullptr);
  window->dispatchTouches(UITouchPhase::Began, {{1, from}});
  window->dispatchTouches(UITouchPhase::Moved, {{1, CGPointMake(from.x, from.y - 30)}});
  window->dispatchTouches(UITouchPhase::Ended, {{1, CGPointMake(from.x, from.y - 30)}});
  EXPECT_FALSE(screen().RubricSearch->isEditing());
}

TEST_F(DirectoryScreenTest, TheCardsSectionsFollowWhatTheFirmHas) {
  openSearch();
  // A firm with no office worth showing: no section at all.
  s().ShowInformation(firm(90, "Бюро Пустое"),
                      false, 1, true);
  settle();
  EXPECT_EQ(screen().currentView, screen().InformationView);
  EXPECT_EQ(screen().NameLabel->text(), "Бюро Пустое");
  EXPECT_TRUE(rows(*screen().InformationTable, true).empty());

  // The pharmacy found at Ленина 9: its offices there, the row of all addresses, its e-mails and
  // sites; the numbers written back to the search controller on the way.
  screen().HideInformation();
  settle();
  EXPECT_EQ(root->currentView, gBookmarks) << "no results behind the card";
  openSearch();
  typeInto(*screen().WhatSearch, "аптека");
  typeInto(*screen().WhereSearch, "ленина 9");
  pressSearch();
  ASSERT_EQ(rows(*screen().SearchTable), std::vector<std::string>{"Аптека Здоровье"});
  screen().SearchTable->userSelectRow({0, 0});
  settle();
  ASSERT_EQ(screen().currentView, screen().InformationView);
  s().AddressSectionNum = s().MoreAddressNum = s().EmailSectionNum = s().LinkSectionNum = 99;
  std::vector<std::string> card = rows(*screen().InformationTable, true);
  EXPECT_EQ(s().MoreAddressNum, 2);
  EXPECT_EQ(s().EmailSectionNum, 3);
  EXPECT_EQ(s().LinkSectionNum, 4);
  ASSERT_GE(card.size(), 8u);
  std::vector<std::string> titles;
  for (const auto& line : card)
    if (line.front() == '[') titles.push_back(line);
  EXPECT_EQ(titles, (std::vector<std::string>{"[Адрес]", "[Адрес]", "[]", "[Email]", "[Сайт]"}));
  EXPECT_EQ(std::vector<std::string>(card.begin() + 1, card.begin() + 5),
            (std::vector<std::string>{"УЛИЦА ЛЕНИНА Д. 9", "т. (495)1234567", "т. (0)123456", "ф. (0)654321"}));
  EXPECT_NE(std::find(card.begin(), card.end(), "Показать все адреса"), card.end());
  EXPECT_NE(std::find(card.begin(), card.end(), "office@apteka.ru"), card.end());
  EXPECT_NE(std::find(card.begin(), card.end(), "apteka.ru/lenina"), card.end());

  // Only rows that do something highlight: an address on the map, phones and faxes.
  UITableView& info = *screen().InformationTable;
  EXPECT_EQ(cell(info, 0, 0)->selectionStyle(), UITableViewCellSelectionStyleBlue);
  EXPECT_EQ(cell(info, 0, 3)->selectionStyle(), UITableViewCellSelectionStyleBlue);
  EXPECT_EQ(cell(info, 0, 4)->selectionStyle(), UITableViewCellSelectionStyleNone) << "opening hours";
  EXPECT_EQ(cell(info, 1, 0)->selectionStyle(), UITableViewCellSelectionStyleNone) << "an office without a house";
  EXPECT_TRUE(cell(info, 0, 0)->textLabel()->adjustsFontSizeToFitWidth());

  // "Показать все адреса" shows every office, never the map.
  info.userSelectRow({2, 0});
  EXPECT_EQ(root->currentView, gSearchViewController);
  EXPECT_EQ(s().MoreAddressNum, -1);
  EXPECT_EQ(s().AddressArray.size(), 3u);
}

TEST_F(DirectoryScreenTest, FavouritesSayWhetherTheBookmarkIsNewOrUpdated) {
  openSearch();
  screen().AddToFavorties();
  EXPECT_TRUE(shownAlerts().empty()) << "no firm on the card";
  typeInto(*screen().WhatSearch, "кафе 7");
  pressSearch();
  screen().SearchTable->userSelectRow({0, 0});
  settle();
  s().LastAddress = std::make_shared<AddressItem>();
  screen().AddToFavorties();
  EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Фирма добавлена в закладки."});
  EXPECT_FALSE(s().LastAddress);
  dismissAlerts();
  screen().AddToFavorties();
  EXPECT_EQ(shownAlerts(), std::vector<std::string>{"VelKor: Закладка обновлена."});
  EXPECT_EQ(gBookmarkController->mFavorites.size(), 1u);
}

TEST_F(DirectoryScreenTest, BackFromTheCardAndFromTheScreen) {
  // Opened over the bookmarks, back leads to the menu.
  root->ShowView(gBookmarks, true);
  settle();
  root->ShowView(gSearchViewController, true);
  settle();
  EXPECT_EQ(screen().BackButton->currentTitle(), "  Меню");
  EXPECT_TRUE(root->IsPrevView(gMenu));
  screen().SearchViewDoneClick();
  EXPECT_EQ(root->currentView, gMenu);

  // The what field's bookmark button leads to the bookmarks.
  openSearch();
  window->layoutAll();
  ASSERT_TRUE(screen().WhatSearch->bookmarkButton());
  tap(*screen().WhatSearch->bookmarkButton());
  EXPECT_EQ(root->currentView, gBookmarks);
  settle();

  // A card with results behind it goes back to them.
  openSearch();
  typeInto(*screen().WhatSearch, "кафе 7");
  pressSearch();
  screen().SearchTable->userSelectRow({0, 0});
  settle();
  ASSERT_EQ(screen().currentView, screen().InformationView);
  EXPECT_TRUE(screen().InformationTable->scrollsToTop());
  screen().HideInformation();
  EXPECT_EQ(screen().currentView, screen().SearchView);
  EXPECT_TRUE(screen().SearchTable->scrollsToTop());
  EXPECT_FALSE(screen().InformationTable->scrollsToTop());

  // With nothing behind it: to the map when it came from there, else to the bookmarks.
  struct Case {
    BaseViewController* from;
    BaseViewController* back;
  } cases[] = {{gMapViewer, gMapViewer}, {gBookmarks, gBookmarks}, {gMenu, gBookmarks}};
  for (const auto& c : cases) {
    root->ShowView(static_cast<BaseViewController*>(c.from), true);
    settle();
    s().ShowInformation(firm(101, "Кафе 1"), false,
                        1, false);
    settle();
    ASSERT_EQ(root->currentView, gSearchViewController);
    EXPECT_EQ(screen().currentView, screen().InformationView) << "shown at once";
    screen().HideInformation();
    settle();
    EXPECT_EQ(root->currentView, c.back);
  }
}
