/*
 * Runs the three firm searches the search class offers (typed what and where, a rubric, an
 * address) and fills SearchDoneList page by page. It keeps the search screen, the typed-search
 * history in gApp->SearchCache and the bookmark store's last searches in step with the results.
 * Each search first reads its answer under a CityLockWatch and returns false, before anything
 * shown changes, when the city file was refused. ThemeNum, AddressNum and the saved what and where
 * texts record which search the list came from, so that GoToNextPage can later repeat that search
 * through UpdatePage for the next page. Clear resets this state.
 */
#include "search/SearchController.h"

#include <algorithm>

#include "application/Application.h"
#include "application/CityLockWatch.h"
#include "application/Globals.h"
#include "core/SearchClass.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "search/Bookmark.h"
#include "search/BookmarkController.h"

using platform::lookup;
using platform::Value;

namespace {

const char* const kAlertTitle = "VelKor";
// Caps only the suggestions taken from last-search bookmarks, not those taken from the history.
constexpr size_t kMaxRecentSuggestions = 10;

int currentCityId() { return gApp && gApp->CurrentCity ? gApp->CurrentCity->idnum : 0; }

const Value::Array& rowsOf(const SQRow& answer) { return lookup(answer, "res").array(); }

bool hasFurtherPage(const SQRow& answer) {
  // There are more pages when the answer's count exceeds the rows it carries: a count of 45 with
  // 20 rows gives true.
  return lookup(answer, "count").asInt64() > static_cast<int64_t>(rowsOf(answer).size());
}

// A search history entry belongs to the current city, or to none (written before entries knew it).
bool ofThisCity(const SearchCacheItem& entry) {
  // The city is stored as decimal text, so the current id is turned into text before the
  // comparison.
  return !entry.idnum || entry.idnum == std::to_string(currentCityId());
}

// Case-insensitive "contains"; an empty typed text matches anything, a missing value nothing else.
bool matches(const std::optional<std::string>& value, const std::string& typedFolded) {
  if (typedFolded.empty()) return true;
  if (!value) return false;
  // Both sides are case-folded; the typed text arrives folded already.
  return platform::foldCase(*value).find(typedFolded) != std::string::npos;
}

}  // namespace

SearchController::SearchController() = default;

SearchController::~SearchController() {
  // The timers are stopped and any alert still pointing here is detached, so none of them calls
  // back into a destroyed controller.
  cancelPendingPage();
  if (rubricTimer_) rubricTimer_->invalidate();
  for (const auto& alert : platform::AlertView::visibleAlerts())
    if (alert->delegate() == this) alert->setDelegate(nullptr);
}

void SearchController::cancelPendingPage() {
  if (pageTimer_) pageTimer_->invalidate();
  pageTimer_.reset();
}

void SearchController::showNothingFound() {
  platform::AlertView::create(kAlertTitle, kNothingFound, this, {"OK"})->show();
  // LastAddress is dropped along with the failed search.
  LastAddress.reset();
}

void SearchController::recordSearch(const std::string& what, const std::string& where) {
  if (!gBookmarkController) return;
  // Trimming only decides which kind is recorded. The texts go to AddLastSearch as typed, and it
  // trims them for the key.
  const bool haveWhat = !platform::trim(what).empty();
  const bool haveWhere = !platform::trim(where).empty();
  // Both texts make one kind 6 bookmark joined by the separator, a single text makes a kind 1 or
  // kind 2 bookmark, and no text makes nothing.
  if (haveWhat && haveWhere)
    gBookmarkController->AddLastSearch(what + Bookmark::kPairSeparator + where, Bookmark::kWhatWhere);
  else if (haveWhere)
    gBookmarkController->AddLastSearch(where, Bookmark::kWhere);
  else if (haveWhat)
    gBookmarkController->AddLastSearch(what, Bookmark::kWhat);
}

// ---- The three searches ---------------------------------------------------------------------------

bool SearchController::ShowSearchWhatWhere(const std::string& what, const std::string& where) {
  // Read before anything shown changes: a file another program holds gives no answer, and the screen
  // (a bookmarks page, say) then stays as it was.
  CityLockWatch watch;
  const std::optional<SQRow> answer = readWhatWhere(what, where, 1);
  if (watch.Refused()) return false;
  // A pending next page of the previous search is cancelled only once this search has an answer to
  // show.
  cancelPendingPage();
  if (Screen) {
    Screen->showSearchView();
    Screen->setWhatText(what);
    Screen->setWhereText(where);
  }
  // applyWhatWhere sets it again from the answer; a missing answer leaves it false.
  NextPageAvalible = false;
  CurrentPage = 1;
  applyWhatWhere(answer, what, where, 1);
  // The bookmark records only a search that found something; an empty search shows the alert
  // instead.
  if (!SearchDoneList.empty()) {
    if (Screen) {
      Screen->resignWhereKeyboard();
      Screen->resignWhatKeyboard();
    }
    recordSearch(what, where);
  } else {
    showNothingFound();
  }
  return true;
}

bool SearchController::ShowSearchRub(int rubric) {
  CityLockWatch watch;
  const std::optional<SQRow> answer = readRubricPage(rubric, 1);
  if (watch.Refused()) return false;
  cancelPendingPage();
  NextPageAvalible = false;
  if (Screen) {
    Screen->setWhatText("");
    Screen->setWhereText("");
    Screen->showSearchPanel();
  }
  CurrentPage = 1;
  applyRubricPage(answer, rubric, 1);
  if (!SearchDoneList.empty()) {
    if (Screen) {
      Screen->resignWhereKeyboard();
      Screen->resignWhatKeyboard();
    }
    // The fields were just emptied, so this records nothing: a rubric is no typed search.
    recordSearch(fieldWhat(), fieldWhere());
  } else {
    showNothingFound();
  }
  return true;
}

bool SearchController::ShowSearchForAddress(const SearchItem& address) {
  CityLockWatch watch;
  const std::optional<SQRow> answer = readAddressPage(address.idnum.asInt(), 1);
  if (watch.Refused()) return false;
  cancelPendingPage();
  NextPageAvalible = false;
  if (Screen) {
    Screen->showSearchView();
    Screen->setWhatText("");
    Screen->setWhereText("");
  }
  CurrentPage = 1;
  applyAddressPage(answer, address.idnum.asInt(), 1);
  // An address search adds neither history nor a bookmark, whatever it finds.
  if (!SearchDoneList.empty()) {
    if (Screen) {
      Screen->resignWhereKeyboard();
      Screen->resignWhatKeyboard();
    }
  } else {
    showNothingFound();
  }
  return true;
}

// ---- Pages ------------------------------------------------------------------------------------------

std::optional<SQRow> SearchController::readWhatWhere(const std::string& what, const std::string& where, int page) {
  if (!gSearchClass) return std::nullopt;
  // Pages are numbered from 1 here and from 0 in the search class.
  return gSearchClass->what_where(what, where, page - 1);
}

void SearchController::applyWhatWhere(const std::optional<SQRow>& answer, const std::string& what,
                                      const std::string& where, int page) {
  // Zeroing both numbers makes UpdatePage repeat the typed search with the texts kept here.
  ThemeNum = 0;
  AddressNum = 0;
  pageWhat_ = what;
  pageWhere_ = where;
  // A missing answer passes null, which on page 1 still empties the list.
  FillWhatWherePage(answer ? &*answer : nullptr, what, where, page);
}

bool SearchController::BeginSearch(const std::string& what, const std::string& where, int page) {
  CityLockWatch watch;
  const std::optional<SQRow> answer = readWhatWhere(what, where, page);
  if (watch.Refused()) return false;
  applyWhatWhere(answer, what, where, page);
  return true;
}

void SearchController::FillWhatWherePage(const SQRow* answer, const std::string& what, const std::string& where,
                                         int page) {
  // Page 1 starts from an empty list whatever the answer, so that a failed search never shows the
  // previous one's rows as its own.
  if (page < 2) SearchDoneList.clear();
  if (answer) {
    for (const Value& row : rowsOf(*answer)) {
      const Value& idf = row["idf"];
      // Rows with no idf, or with -1, are skipped rather than shown without a target.
      if (idf.isNull() || idf.asInt64() == -1) continue;
      auto item = std::make_shared<SearchItem>();
      item->idnum = idf;
      const std::string type = row["obj_type"].asText();
      // Rubric and tag rows become "r" items with a rubric caption before their name; every other
      // row opens as a firm.
      if (type == "rub" || type == "tag") {
        item->Type = "r";
        item->Name = "Рубрика: " + row["name"].asText();
      } else {
        item->Type = "f";
        item->Name = row["name"].asText();
      }
      SearchDoneList.push_back(std::move(item));
    }
    NextPageAvalible = hasFurtherPage(*answer);
    if (!SearchDoneList.empty()) {
      // On a later page the list still holds earlier rows, so any non-empty list is remembered;
      // rememberSearch skips a pair it already has.
      rememberSearch(what, where);
      ShowSearchResult = true;
    }
    if (Screen) {
      Screen->reloadSearchTable();
      if (page == 1 && !SearchDoneList.empty()) Screen->scrollSearchTableToTop();
    }
  }
  // The next-page spinner goes off whether or not an answer came.
  if (Screen) Screen->setNextPageIndicator(false);
}

void SearchController::rememberSearch(const std::string& what, const std::string& where) {
  if (!gApp) return;
  const std::string whatLower = platform::toLower(what);
  const std::string whereLower = platform::toLower(where);
  auto& cache = gApp->SearchCache;
  // A what and where pair is kept only once per city, compared case-insensitively, with a missing
  // text counting as empty.
  const bool known = std::any_of(cache.begin(), cache.end(), [&](const SearchCacheItemPtr& e) {
    return e && ofThisCity(*e) && platform::toLower(e->what.value_or("")) == whatLower &&
           platform::toLower(e->where.value_or("")) == whereLower;
  });
  if (known) return;
  auto entry = std::make_shared<SearchCacheItem>();
  entry->what = what;
  entry->where = where;
  // Tagged with the current city so that ofThisCity can tell the entry apart later.
  entry->idnum = std::to_string(currentCityId());
  cache.push_back(std::move(entry));
}

std::optional<SQRow> SearchController::readRubricPage(int rubric, int page) {
  if (!gSearchClass) return std::nullopt;
  return gSearchClass->get_firms_rub(rubric, page - 1);
}

void SearchController::applyRubricPage(const std::optional<SQRow>& answer, int rubric, int page) {
  ThemeNum = rubric;
  AddressNum = 0;
  // Unlike the typed search, a missing answer leaves the previous list and paging untouched.
  if (answer) FillSearchList(&*answer, page);
}

bool SearchController::BeginRubSearch(int rubric, int page) {
  CityLockWatch watch;
  const std::optional<SQRow> answer = readRubricPage(rubric, page);
  if (watch.Refused()) return false;
  applyRubricPage(answer, rubric, page);
  return true;
}

std::optional<SQRow> SearchController::readAddressPage(int address, int page) {
  if (!gSearchClass) return std::nullopt;
  return gSearchClass->get_firms_by_address(address, page - 1);
}

void SearchController::applyAddressPage(const std::optional<SQRow>& answer, int address, int page) {
  ThemeNum = 0;
  AddressNum = address;
  if (answer) FillSearchList(&*answer, page);
}

bool SearchController::BeginAddressSearch(int address, int page) {
  CityLockWatch watch;
  const std::optional<SQRow> answer = readAddressPage(address, page);
  if (watch.Refused()) return false;
  applyAddressPage(answer, address, page);
  return true;
}

void SearchController::FillSearchList(const SQRow* answer, int page) {
  if (!answer) return;
  if (page < 2) SearchDoneList.clear();
  for (const Value& row : rowsOf(*answer)) {
    const Value& idf = row["idf"];
    // Rows with fewer than two fields are skipped, along with those lacking an idf.
    if (row.dict().size() < 2 || idf.isNull() || idf.asInt64() == -1) continue;
    auto item = std::make_shared<SearchItem>();
    item->idnum = idf;
    item->Type = "f";
    item->Name = row["name"].asText();
    SearchDoneList.push_back(std::move(item));
  }
  NextPageAvalible = hasFurtherPage(*answer);
  if (!SearchDoneList.empty()) {
    ShowSearchResult = true;
    if (page == 1 && Screen) Screen->resetSearchTableOffset();
  }
  if (Screen) {
    Screen->reloadSearchTable();
    Screen->setNextPageIndicator(false);
  }
}

void SearchController::UpdatePage() {
  // The timer that just fired is released; it has already run, so it is not invalidated.
  pageTimer_.reset();
  bool answered;
  // AddressNum is checked before ThemeNum, and the typed search is the fallback when both are
  // zero.
  if (AddressNum != 0)
    answered = BeginAddressSearch(AddressNum, CurrentPage);
  else if (ThemeNum != 0)
    answered = BeginRubSearch(ThemeNum, CurrentPage);
  else
    answered = BeginSearch(pageWhat_, pageWhere_, CurrentPage);
  if (answered) return;
  // The rows shown stay, and so does the way to the page that did not come.
  CurrentPage -= 1;
  NextPageAvalible = true;
  if (Screen) Screen->setNextPageIndicator(false);
}

void SearchController::GoToNextPage() {
  if (!NextPageAvalible) return;
  // Cleared at once, so a second request before the timer fires cannot skip a page.
  NextPageAvalible = false;
  CurrentPage += 1;
  if (Screen) Screen->setNextPageIndicator(true);
  // Later, so that the spinner is drawn before the query runs.
  cancelPendingPage();
  // The timer captures this; the destructor and cancelPendingPage invalidate it so that it cannot
  // run after the controller is gone.
  pageTimer_ = platform::RunLoop::main().scheduleTimer(kNextPageDelay, false, [this] { UpdatePage(); });
}

// ---- Suggestions and reset ------------------------------------------------------------------------

void SearchController::RefreshNearSearch() {
  SearchList.clear();
  const std::string what = fieldWhat();
  const std::string where = fieldWhere();
  // With either field typed, the history is filtered by both fields; with both fields empty, the
  // newest typed bookmarks are offered instead.
  if (!what.empty() || !where.empty()) {
    const std::string whatFolded = platform::foldCase(what);
    const std::string whereFolded = platform::foldCase(where);
    if (gApp) {
      for (const auto& entry : gApp->SearchCache)
        if (entry && ofThisCity(*entry) && matches(entry->what, whatFolded) && matches(entry->where, whereFolded))
          SearchList.push_back(entry);
    }
  } else if (gBookmarkController) {
    // The newest of this city's typed searches first.
    std::vector<BookmarkPtr> recent;
    for (const auto& entry : gBookmarkController->mLast) {
      const Bookmark& b = *entry.second;
      // Only kinds 1 and 6 are offered; a where-only search (kind 2) is not.
      if (gBookmarkController->IsValidBookmark(b) && (b.Type == Bookmark::kWhat || b.Type == Bookmark::kWhatWhere))
        recent.push_back(entry.second);
    }
    std::sort(recent.begin(), recent.end(), [](const BookmarkPtr& a, const BookmarkPtr& b) { return a->Index > b->Index; });
    for (const auto& b : recent) {
      if (SearchList.size() >= kMaxRecentSuggestions) break;
      auto item = std::make_shared<SearchCacheItem>();
      if (b->Type == Bookmark::kWhat) {
        item->what = b->Name;
      } else {
        auto pair = Bookmark::SplitPair(b->Name);
        // A pair that does not split is skipped and does not count towards the ten.
        if (!pair) continue;
        item->what = pair->first;
        item->where = pair->second;
      }
      SearchList.push_back(std::move(item));
    }
  }
  if (Screen) Screen->reloadSearchTable();
}

void SearchController::Clear() {
  // A page asked for in the previous city must not land in this one.
  cancelPendingPage();
  SearchDoneList.clear();
  NextPageAvalible = false;
  ThemeNum = 0;
  AddressNum = 0;
  // CurrentPage is set to 0, not 1: the next Show call sets it to 1 when a search is shown.
  CurrentPage = 0;
  pageWhat_.clear();
  pageWhere_.clear();
  if (Screen) {
    Screen->setNextPageIndicator(false);
    Screen->setWhatText("");
    Screen->setWhereText("");
  }
  // Rebuilds the suggestions from whatever the fields now hold, after the screen's fields were
  // emptied above.
  RefreshNearSearch();
  RubricArray.clear();
  if (Screen) Screen->reloadRubricTable();
}
