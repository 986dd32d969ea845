/*
 * Routes the search controller's lists into the directory screen's five tables and turns taps and
 * search-bar edits into calls on that controller. The flags and lists the tables read
 * (ShowSearchResult, NextPageAvalible, SearchDoneList, SearchList, RubricArray) are kept in
 * gSearchController, and this screen mostly reads them to count rows and build cells. viewDidLoad
 * registers the screen as the controller's Screen, so the controller can call back into it. The
 * destructor undoes that link and detaches the screen from every table and bar. Pages within the
 * screen change through ShowSubview, and moves to other screens go through gMainVC.
 */
#include "ui_phone/SearchViewController.h"

#include "application/Application.h"
#include "application/Globals.h"
#include "platform/base/Strings.h"
#include "search/BookmarkController.h"
#include "search/SearchController.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/DirectoryCells.h"
#include "ui_phone/ImageViewer.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/Menu.h"
#include "ui_phone/layouts/SearchViewLayout.h"
#include "ui_phone/velkorViewController.h"

using namespace platform;

namespace {

const char* const kAlertTitle = "VelKor";

// A one-button alert with no delegate, so tapping OK only closes it.
void message(const std::string& text) { AlertView::create(kAlertTitle, text, nullptr, {"OK"})->show(); }

// The bar's own background goes, so that the bar is see-through on its page.
void removeBarBackground(UISearchBar& bar) {
  // Only the first subview whose class name matches is removed; a bar without one is left as it
  // is.
  for (const auto& v : bar.subviews()) {
    if (v->className() == "UISearchBarBackground") {
      v->removeFromSuperview();
      return;
    }
  }
}

}  // namespace

SearchViewController::SearchViewController() = default;

SearchViewController::~SearchViewController() {
  // The link is cleared only while it still points here, so a screen registered later keeps its
  // own.
  if (gSearchController && gSearchController->Screen == this) gSearchController->Screen = nullptr;
  // Each table and bar drops this object as data source and delegate, so nothing that outlives the
  // screen calls back into it; a view that was never built is skipped.
  for (auto* t : {SearchTable.get(), InformationTable.get(), RubricTable.get(), ResponsesTable.get(), PhotosTable.get()}) {
    if (!t) continue;
    t->setDataSource(nullptr);
    t->setDelegate(nullptr);
  }
  for (auto* b : {WhatSearch.get(), WhereSearch.get(), RubricSearch.get()})
    if (b) b->setDelegate(nullptr);
  if (ResponceTextView) ResponceTextView->setDelegate(nullptr);
}

void SearchViewController::loadView() { setView(SearchViewLayout::Build(*this)); }

void SearchViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  if (gSearchController) gSearchController->Screen = this;
  PhotoViewer = std::make_unique<ImageViewer>();
  // The order of registration matters: the photo viewer's view is added sixth, after the five
  // pages.
  for (const auto& v : {SearchView, InformationView, RubricView, ResponsesView, PhotosView, PhotoViewer->viewPtr()})
    AddView(v);
  InformationTable->setBackgroundColor(UIColor::clearColor());
  for (auto* bar : {WhatSearch.get(), WhereSearch.get(), RubricSearch.get()}) removeBarBackground(*bar);
  // No table starts with scroll-to-top; each page later turns it on for its own table alone.
  setScrollsToTop(false, false, false);
}

// Arguments are in the order search, rubric, information; the reviews and photos tables are not
// touched here.
void SearchViewController::setScrollsToTop(bool search, bool rubric, bool information) {
  SearchTable->setScrollsToTop(search);
  RubricTable->setScrollsToTop(rubric);
  InformationTable->setScrollsToTop(information);
}

void SearchViewController::resignSearchKeyboards() {
  WhatSearch->textField()->resignFirstResponder();
  WhereSearch->textField()->resignFirstResponder();
}

// ---- The screen's life ------------------------------------------------------------------------------

void SearchViewController::Show() {
  BaseViewController::Show();
  // Back from a search opened over the bookmarks leads to the menu, not round to the bookmarks.
  if (gMainVC && gMainVC->IsPrevView(gBookmarks)) gMainVC->SetPrevView(gMenu);
  // Worked after the rewrite above: opened from the menu or from the bookmarks, the button reads
  // as the menu; from anywhere else, as back.
  const bool toMenu = gMainVC && gMainVC->IsPrevView(gMenu);
  BackButton->setTitle(toMenu ? "  Меню" : "  Назад");
  // The screen always reopens on the search page without animation. The results flag is cleared,
  // so the table shows the suggestion list that RefreshNearSearch prepares.
  ShowSubview(SearchView, false);
  if (gSearchController) {
    gSearchController->ShowSearchResult = false;
    gSearchController->NextPageAvalible = false;
    gSearchController->SearchDoneList.clear();
    gSearchController->RefreshNearSearch();
  }
  // The reload happens after the controller is reset, so the rows are taken from the suggestions
  // and not from stale results.
  SearchTable->reloadData();
  SearchTable->setContentOffset(CGPointMake(0, 0));
}

void SearchViewController::Hide() {
  BaseViewController::Hide();
  setScrollsToTop(false, false, false);
  // Only the what and where keyboards are dropped here; the rubric bar is handled by HideRubrics.
  resignSearchKeyboards();
}

// ---- Called by the search controller ---------------------------------------------------------------

void SearchViewController::ShowInformationView(bool slide) {
  // The card always opens at its top. With slide set, the page is shown through the three-argument
  // ShowSubview; otherwise it appears at once.
  InformationTable->setContentOffset(CGPointMake(0, 0));
  if (slide) ShowSubview(InformationView, true, true);
  else ShowSubview(InformationView, false);
}

void SearchViewController::ShowRubricsView() {
  setScrollsToTop(false, true, false);
  // The filter is emptied first, so the controller's rubric search runs over RubricArray with no
  // filter text before the page slides in.
  RubricSearch->setText("");
  if (gSearchController) gSearchController->RubricBeginSearch(gSearchController->RubricArray, false);
  ShowSubview(RubricView, true, true);
}

// ---- Actions ------------------------------------------------------------------------------------------

void SearchViewController::SearchViewDoneClick(UIControl*) {
  if (!gMainVC) return;
  // Done returns to the menu when the menu is the previous view, and to gMainVC's previous view
  // otherwise. Nothing happens without gMainVC.
  if (gMainVC->IsPrevView(gMenu)) gMainVC->ShowView(gMenu, false);
  else gMainVC->ShowPrevView(false);
}

void SearchViewController::SearchViewClearClick(UIControl*) {
  resignSearchKeyboards();
  if (gSearchController) gSearchController->ShowRubrics();
}

void SearchViewController::HideRubrics(UIControl*) {
  HideRubricsView();
  // The button action also drops the rubric bar's keyboard; HideRubricsView alone only swaps the
  // pages.
  RubricSearch->textField()->resignFirstResponder();
}

void SearchViewController::HideRubricsView() {
  // Scroll-to-top goes back to the search table together with its page.
  setScrollsToTop(true, false, false);
  ShowSubview(SearchView, true, false);
}

void SearchViewController::HideInformation(UIControl*) {
  setScrollsToTop(true, false, false);
  // The card returns to the results when there are any. Otherwise the screen itself is left: for
  // the map when the map came before, and for the bookmarks in every other case.
  if (gSearchController && !gSearchController->SearchDoneList.empty()) {
    ShowSubview(SearchView, true, false);
  } else if (gMainVC) {
    // A card with no results behind it came from the map or from the bookmarks.
    if (gMainVC->IsPrevView(gMapViewer)) gMainVC->ShowView(gMapViewer, false);
    else gMainVC->ShowView(gBookmarks, false);
  }
}

void SearchViewController::NextSearchPage(UIControl*) {
  if (gSearchController) gSearchController->GoToNextPage();
}

void SearchViewController::AddToFavorties(UIControl*) {
  // A firm must be on the card and both controllers must exist. AddFavorite's true picks the
  // "added" message and false the "updated" one.
  if (!gSearchController || !gSearchController->CurrentSearchItem || !gBookmarkController) return;
  const bool added = gBookmarkController->AddFavorite(*gSearchController->CurrentSearchItem);
  message(added ? "Фирма добавлена в закладки." : "Закладка обновлена.");
  // The last address is reset after every add, whether the bookmark was new or updated.
  gSearchController->LastAddress.reset();
}

// ---- SearchScreen ---------------------------------------------------------------------------------------

std::string SearchViewController::whatText() const { return WhatSearch ? WhatSearch->text() : std::string(); }
std::string SearchViewController::whereText() const { return WhereSearch ? WhereSearch->text() : std::string(); }
std::string SearchViewController::rubricText() const { return RubricSearch ? RubricSearch->text() : std::string(); }
// The getters above return empty text before the bars exist, but these setters and the resign
// calls use the bars unchecked.
void SearchViewController::setWhatText(const std::string& text) { WhatSearch->setText(text); }
void SearchViewController::setWhereText(const std::string& text) { WhereSearch->setText(text); }
void SearchViewController::resignWhatKeyboard() { WhatSearch->textField()->resignFirstResponder(); }
void SearchViewController::resignWhereKeyboard() { WhereSearch->textField()->resignFirstResponder(); }

void SearchViewController::showSearchView() {
  if (gMainVC) gMainVC->ShowView(this, true);
}

void SearchViewController::reloadSearchTable() { SearchTable->reloadData(); }

void SearchViewController::scrollSearchTableToTop() {
  // The scroll is skipped on an empty table, which has no row 0 to scroll to.
  if (SearchTable->numberOfRowsInSection(0) > 0)
    SearchTable->scrollToRowAtIndexPath({0, 0}, UITableViewScrollPositionTop, true);
}

void SearchViewController::resetSearchTableOffset() { SearchTable->setContentOffset(CGPointMake(0, 0)); }
void SearchViewController::reloadRubricTable() { RubricTable->reloadData(); }

void SearchViewController::setNextPageIndicator(bool running) {
  if (running) NextPageIndicator->startAnimating();
  else NextPageIndicator->stopAnimating();
}

void SearchViewController::setRubricIndicator(bool running) {
  if (running) RubIndicator->startAnimating();
  else RubIndicator->stopAnimating();
}

void SearchViewController::showFirmCard(const std::string& name, bool slide) {
  // The screen is brought forward and the reviews table reloaded before the card's name is set.
  // Scroll-to-top is given to the information table only.
  if (gMainVC) gMainVC->ShowView(this, true);
  ResponsesTable->reloadData();
  setScrollsToTop(false, false, true);
  NameLabel->setText(name);
  ShowInformationView(slide);
}

void SearchViewController::setFirmRubrics(const std::string& rubrics) { SubNameLabel->setText(rubrics); }
void SearchViewController::reloadInformationTable() { InformationTable->reloadData(); }

// ---- The tables ----------------------------------------------------------------------------------------

int SearchViewController::numberOfSectionsInTableView(UITableView& table) {
  // Only the information table has several sections, counted by the controller; without a
  // controller it has none.
  if (&table == InformationTable.get()) return gSearchController ? gSearchController->NumberSections() : 0;
  return 1;
}

int SearchViewController::numberOfRowsInSection(UITableView& table, int section) {
  if (!gSearchController) return 0;
  const SearchController& s = *gSearchController;
  if (&table == SearchTable.get()) {
    // In results mode one row is added for the next page. With 20 results and more pages to come,
    // there are 21 rows and row 20 is the next-page row. Otherwise the rows are the suggestions.
    if (s.ShowSearchResult) return static_cast<int>(s.SearchDoneList.size()) + (s.NextPageAvalible ? 1 : 0);
    return static_cast<int>(s.SearchList.size());
  }
  if (&table == InformationTable.get()) return DirectoryCells::InformationRowCount(s, section);
  // An empty tree gives 0 without asking GetRubricCount.
  if (&table == RubricTable.get()) return s.RubricArray.empty() ? 0 : s.GetRubricCount(s.RubricArray);
  if (&table == ResponsesTable.get()) return responseRows();
  if (&table == PhotosTable.get()) return photoRows();
  return 0;
}

UITableViewCellPtr SearchViewController::cellForRowAtIndexPath(UITableView& table, NSIndexPath path) {
  const SearchController* s = gSearchController;
  if (&table == SearchTable.get() && s) {
    // A negative row is clamped to 0 before it is used as an index.
    const size_t row = static_cast<size_t>(std::max(0, path.row));
    if (s->ShowSearchResult) {
      // Any row at or past the end of the results, such as row 20 of 20, draws the next-page row.
      if (row >= s->SearchDoneList.size()) return DirectoryCells::NextPageCell(table, NextPageView);
      return DirectoryCells::SearchCell(table, s->SearchDoneList[row]->Name);
    }
    // A row past the suggestions, or one whose entry is null, is drawn from a default
    // SearchCacheItem, so the table still gets a cell.
    return DirectoryCells::SearchNearCell(table, row < s->SearchList.size() && s->SearchList[row] ? *s->SearchList[row]
                                                                                                   : SearchCacheItem{});
  }
  if (&table == InformationTable.get() && s) return DirectoryCells::InfoCell(table, *s, path);
  if (&table == RubricTable.get() && s) {
    RubricItemPtr rubric;
    // FindRubric walks the tree from level 0 to the row'th row. If it finds nothing, rubric stays
    // null.
    s->FindRubric(s->RubricArray, 0, path.row, rubric);
    return DirectoryCells::RubricCell(table, rubric);
  }
  if (&table == ResponsesTable.get()) return responseCell(table, path.row);
  if (&table == PhotosTable.get()) return photoCell(table, path.row);
  // A plain cell for any other table, since the data source must return some cell.
  return std::make_shared<UITableViewCell>(CGRect{}, "Empty");
}

std::string SearchViewController::titleForHeaderInSection(UITableView& table, int section) {
  if (&table == InformationTable.get() && gSearchController)
    return DirectoryCells::InformationTitle(*gSearchController, section);
  return {};
}

float SearchViewController::heightForRowAtIndexPath(UITableView& table, NSIndexPath path) {
  if (&table == ResponsesTable.get()) return responseRowHeight(table, path.row);
  if (&table == PhotosTable.get()) return photoRowHeight();
  // Every table except reviews and photos uses the standard 44-point row.
  return kRowHeight;
}

void SearchViewController::didSelectRowAtIndexPath(UITableView& table, NSIndexPath path) {
  // The row is deselected first, so it does not stay highlighted when the code below returns
  // early.
  table.deselectRowAtIndexPath(path, true);
  if (!gSearchController) return;
  SearchController& s = *gSearchController;
  const size_t row = static_cast<size_t>(std::max(0, path.row));
  if (&table == InformationTable.get()) {
    s.SelectInformationCell(path.section, path.row);
  } else if (&table == SearchTable.get()) {
    if (s.ShowSearchResult) {
      // The list may have changed since the row was drawn; the next-page row has no item.
      if (row >= s.SearchDoneList.size()) return;
      SearchItemPtr item = s.SearchDoneList[row];
      s.CurrentSearchItem = item;
      // The tapped result becomes the current item and its card opens. The current city's id is
      // passed, or 0 when there is no app or city.
      s.ShowInformation(item, true, gApp && gApp->CurrentCity ? gApp->CurrentCity->idnum : 0, true);
    } else {
      if (row >= s.SearchList.size() || !s.SearchList[row]) return;
      SearchCacheItemPtr entry = s.SearchList[row];
      // A missing part is written as empty text. The search then runs as if the search button were
      // pressed, so the minimum-length check still applies.
      WhatSearch->setText(entry->what.value_or(""));
      WhereSearch->setText(entry->where.value_or(""));
      searchBarSearchButtonClicked(*WhatSearch);
    }
  } else if (&table == RubricTable.get()) {
    RubricSearch->textField()->resignFirstResponder();
    RubricItemPtr rubric;
    s.FindRubric(s.RubricArray, 0, path.row, rubric);
    if (!rubric) return;
    // A rubric with children flips Open and the whole table reloads, because its row count
    // changes. An opened rubric is scrolled to the top so its children show below it. A leaf
    // closes the rubric page and searches by the rubric's id.
    if (rubric->HasSubRubric) {
      rubric->Open = !rubric->Open;
      table.reloadData();
      if (rubric->Open) table.scrollToRowAtIndexPath(path, UITableViewScrollPositionTop, true);
    } else {
      HideRubrics(nullptr);
      s.ShowSearchRub(rubric->idnum);
    }
  } else if (&table == ResponsesTable.get()) {
    selectResponseRow(table, path.row);
  }
}

void SearchViewController::scrollViewWillBeginDragging(UIScrollView& scrollView) {
  // Dragging the rubric list hides its keyboard.
  if (&scrollView == RubricTable.get()) RubricSearch->textField()->resignFirstResponder();
}

// ---- The search bars -----------------------------------------------------------------------------------

void SearchViewController::searchBarTextDidBeginEditing(UISearchBar& bar) {
  // Starting to edit what or where turns the table back to suggestions. The rubric bar is left
  // out.
  if (&bar == RubricSearch.get() || !gSearchController) return;
  gSearchController->ShowSearchResult = false;
  gSearchController->RefreshNearSearch();
  gSearchController->NextPageAvalible = false;
}

void SearchViewController::searchBarTextDidChange(UISearchBar& bar, const std::string&) {
  if (!gSearchController) return;
  // Each change in the rubric bar filters the tree again, and each change in the other bars
  // refreshes the suggestions.
  if (&bar == RubricSearch.get()) gSearchController->RubricBeginSearch(gSearchController->RubricArray, false);
  else gSearchController->RefreshNearSearch();
}

void SearchViewController::searchBarSearchButtonClicked(UISearchBar& bar) {
  if (!gSearchController) return;
  if (&bar == RubricSearch.get()) {
    RubricSearch->textField()->resignFirstResponder();
    gSearchController->RubricBeginSearch(gSearchController->RubricArray, false);
    return;
  }
  // Letters, not bytes: one Cyrillic letter is two bytes and still too short to search.
  const std::string what = WhatSearch->text(), where = WhereSearch->text();
  // Either field is enough. A one-letter what with a two-letter where runs the search; one letter
  // in each does nothing.
  if (charLength(what) >= kMinimumSearchLength || charLength(where) >= kMinimumSearchLength)
    gSearchController->ShowSearchWhatWhere(what, where);
}

void SearchViewController::searchBarBookmarkButtonClicked(UISearchBar& bar) {
  // Only the what bar's bookmark button opens the bookmarks, with animation.
  if (&bar == WhatSearch.get() && gMainVC) gMainVC->ShowView(gBookmarks, true);
}
