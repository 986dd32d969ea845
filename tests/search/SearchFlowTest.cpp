// The three searches and their pages on a small city: 21 cafés at one address in rubric 1, 20 bakeries
// in rubric 2, two tea rooms with negative ids.

#include <gtest/gtest.h>

#include "DirectoryFixture.h"
#include "search/Bookmark.h"

using platform::Value;
using A = Value::Array;

namespace {

// 21 cafés fill page 1 (20 rows) and leave one for page 2; 20 bakeries fill page 1 exactly, so no
// second page is offered.
constexpr int kCafes = 21, kBakeries = 20;

void fillCity(SQDB& db, int) {
  directory::addAddress(db);
  directory::insert(db, "db_rub", {1, "Кафе", Value()});
  directory::insert(db, "db_rub", {2, "Хлеб", Value()});
  // Cafés are in rubric 1 at Ленина 9; bakeries are in rubric 2 with address 0; the tea rooms are
  // in rubric 0 with ids -1 and -2.
  for (int k = 1; k <= kCafes; ++k) directory::addFirm(db, 100 + k, "Кофейня " + std::to_string(k), 1, 1, directory::kLenina9);
  for (int k = 1; k <= kBakeries; ++k) directory::addFirm(db, 200 + k, "Пекарня " + std::to_string(k), 1, 2, 0);
  directory::addFirm(db, -1, "Чайная первая", 1, 0, 0);
  directory::addFirm(db, -2, "Чайная вторая", 1, 0, 0);
}

// A null idf or a null type leaves that key out, so tests can build rows that lack a column.
Value row(Value idf, const char* name, const char* type) {
  Value::Dict d;
  if (!idf.isNull()) d["idf"] = idf;
  d["name"] = Value(name);
  if (type) d["obj_type"] = Value(type);
  return Value(d);
}

// "count" is the number of rows fetched; it, not the size of "res", decides whether another page
// is offered: 21 offers one, 1 does not.
SQRow page(A rows, int fetched) {
  SQRow out;
  out["res"] = Value(std::move(rows));
  out["count"] = Value(fetched);
  return out;
}

}  // namespace

class SearchFlowTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    openCity(fillCity);
  }
  // The recorded typed searches as (kind, name) pairs, in the order of the bookmark map.
  std::vector<std::pair<int, std::string>> lastSearches() {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& [k, b] : bookmarks().mLast) out.emplace_back(b->Type, b->Name);
    return out;
  }
};

TEST_F(SearchFlowTest, PagesOfTwentyWithALookAhead) {
  search().ShowSearchWhatWhere("кофейня", "");
  EXPECT_EQ(search().SearchDoneList.size(), 20u);
  EXPECT_TRUE(search().NextPageAvalible);
  EXPECT_TRUE(search().ShowSearchResult);
  EXPECT_TRUE(alerts.empty());
  EXPECT_EQ(searchScreen.what, "кофейня");
  EXPECT_EQ(searchScreen.calls.front(), "show search");
  EXPECT_EQ(searchScreen.count("scroll top"), 1u);

  // GoToNextPage bumps CurrentPage, clears the flag and shows the spinner at once, so a second
  // call while the page is pending is ignored.
  search().GoToNextPage();
  EXPECT_FALSE(search().NextPageAvalible);
  EXPECT_EQ(search().CurrentPage, 2);
  EXPECT_TRUE(searchScreen.nextPageSpinner);
  search().GoToNextPage();
  EXPECT_EQ(search().CurrentPage, 2) << "a second request before the page came does nothing";
  // The page is fetched only after a delay for the spinner to be drawn: nothing at 0.05 s, the
  // page by 0.11 s.
  platform::RunLoop::main().advance(0.05);
  EXPECT_EQ(search().SearchDoneList.size(), 20u) << "the page waits for the spinner to be drawn";
  platform::RunLoop::main().advance(0.06);
  ASSERT_EQ(search().SearchDoneList.size(), 21u);
  EXPECT_EQ(search().SearchDoneList[0]->Name, "Кофейня 1") << "page 2 appends";
  EXPECT_FALSE(search().NextPageAvalible);
  EXPECT_FALSE(searchScreen.nextPageSpinner);
  EXPECT_EQ(searchScreen.count("scroll top"), 1u) << "only page 1 scrolls";

  search().ShowSearchWhatWhere("пекарня", "");
  EXPECT_EQ(search().SearchDoneList.size(), 20u) << "page 1 replaces";
  EXPECT_FALSE(search().NextPageAvalible) << "exactly 20 fetched: no further page";
}

TEST_F(SearchFlowTest, ASearchWithoutRowsEmptiesTheListAndSaysSo) {
  search().ShowSearchWhatWhere("кофейня", "");
  search().LastAddress = std::make_shared<AddressItem>();
  // A search that finds nothing empties the list, shows one alert and drops LastAddress, and is
  // neither recorded as a typed search nor added to the cache.
  search().ShowSearchWhatWhere("библиотека", "");
  EXPECT_TRUE(search().SearchDoneList.empty());
  EXPECT_EQ(alerts, std::vector<std::string>{"Ничего не найдено."});
  EXPECT_EQ(search().LastAddress, nullptr);
  EXPECT_EQ(lastSearches().size(), 1u) << "a search that found nothing is not recorded";
  ASSERT_EQ(app->SearchCache.size(), 1u);

  // An answer that is no answer at all still starts page 1 afresh.
  search().ShowSearchWhatWhere("кофейня", "");
  // A null answer for page 1 still empties the list.
  search().FillWhatWherePage(nullptr, "x", "", 1);
  EXPECT_TRUE(search().SearchDoneList.empty());
}

TEST_F(SearchFlowTest, TheKindRecordedFollowsTheTexts) {
  struct Case {
    const char* what;
    const char* where;
    int kind;
    const char* name;
  } cases[] = {
      {"кофейня", "Ленина 9", Bookmark::kWhatWhere, "кофейня#!#Ленина 9"},
      {"", "Ленина 9", Bookmark::kWhere, "Ленина 9"},
      {"Кофейня", "", Bookmark::kWhat, "Кофейня"},
      {"  ", "Ленина 9", Bookmark::kWhere, "Ленина 9"},
  };
  for (const auto& c : cases) {
    bookmarks().mLast.clear();
    search().ShowSearchWhatWhere(c.what, c.where);
    ASSERT_FALSE(search().SearchDoneList.empty()) << c.what << "|" << c.where;
    EXPECT_EQ(lastSearches(), (std::vector<std::pair<int, std::string>>{{c.kind, c.name}}));
  }
  bookmarks().mLast.clear();
  search().ShowSearchRub(1);
  EXPECT_EQ(search().SearchDoneList.size(), 20u);
  SearchItem address;
  address.idnum = Value(directory::kLenina9);
  search().ShowSearchForAddress(address);
  EXPECT_EQ(search().SearchDoneList.size(), 20u);
  EXPECT_TRUE(lastSearches().empty()) << "neither a rubric nor an address is a typed search";
}

TEST_F(SearchFlowTest, RowsOfAPage) {
  auto& s = search();
  // A null answer for page 1 empties the list so the page built below starts clean.
  s.FillWhatWherePage(nullptr, "", "", 1);
  const SQRow first = page({row(5, "Аптека", "branch"), row(-1, "Пропуск", "branch"), row(-2, "Минус два", "branch"),
                            row(7, "Кофейня", "tag"), row(8, "Кафе", "rub"), row(Value(), "Без номера", "branch")},
                           21);
  s.FillWhatWherePage(&first, "а", "", 1);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& i : s.SearchDoneList) got.emplace_back(i->Type, i->Name);
  // Branch rows become "f" items; idf -1 and a row without idf are skipped while -2 is kept; tag
  // and rub rows become "r" items with "Рубрика: " before the name.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, std::string>>{
                     {"f", "Аптека"}, {"f", "Минус два"}, {"r", "Рубрика: Кофейня"}, {"r", "Рубрика: Кафе"}}));
  EXPECT_TRUE(s.NextPageAvalible);
  const SQRow second = page({row(9, "Ещё", "branch")}, 1);
  // Page 2 appends its one row (4 + 1 = 5), and a fetched count of 1 offers no further page.
  s.FillWhatWherePage(&second, "а", "", 2);
  EXPECT_EQ(s.SearchDoneList.size(), 5u);
  EXPECT_FALSE(s.NextPageAvalible);

  // A rubric or address page: only rows with more than one column and an id other than -1.
  Value::Dict lone;
  lone["idf"] = Value(3);
  // The row holding only idf has a single column and is dropped, as is the row with idf -1; page 1
  // also tells the screen to scroll to offset 0.
  const SQRow rubric = page({row(4, "Кофейня", nullptr), Value(lone), row(-1, "x", nullptr)}, 20);
  s.FillSearchList(&rubric, 1);
  ASSERT_EQ(s.SearchDoneList.size(), 1u);
  EXPECT_EQ(s.SearchDoneList[0]->Type, "f");
  EXPECT_EQ(searchScreen.count("offset 0"), 1u);
  s.FillSearchList(nullptr, 1);
  EXPECT_EQ(s.SearchDoneList.size(), 1u) << "no answer changes nothing";
}

TEST_F(SearchFlowTest, RealRowsWithNegativeIds) {
  // Both tea rooms match, but the one with id -1 is left out, as -1 is treated as no firm.
  search().ShowSearchWhatWhere("чайная", "");
  ASSERT_EQ(search().SearchDoneList.size(), 1u);
  EXPECT_EQ(search().SearchDoneList[0]->idnum, Value(-2));
}

TEST_F(SearchFlowTest, APageKeepsItsOwnSearch) {
  search().ShowSearchWhatWhere("кофейня", "");
  // The next page reuses the text of the search that made page 1, not what the field holds now.
  searchScreen.what = "пекарня";  // the user edits the field while reading
  search().GoToNextPage();
  platform::RunLoop::main().advance(0.2);
  ASSERT_EQ(search().SearchDoneList.size(), 21u);
  for (const auto& i : search().SearchDoneList) EXPECT_EQ(i->Name.rfind("Кофейня", 0), 0u) << i->Name;
}

TEST_F(SearchFlowTest, ANewSearchOrAClearDropsAPendingPage) {
  search().ShowSearchRub(1);
  ASSERT_TRUE(search().NextPageAvalible);
  search().GoToNextPage();
  // A new search drops the pending page: after the delay the list holds only the 20 bakeries of
  // page 1.
  search().ShowSearchWhatWhere("пекарня", "");
  platform::RunLoop::main().advance(1);
  EXPECT_EQ(resultNames().size(), 20u);
  EXPECT_EQ(resultNames().front().rfind("Пекарня", 0), 0u);
  EXPECT_EQ(search().CurrentPage, 1);

  search().ShowSearchWhatWhere("кофейня", "");
  search().GoToNextPage();
  // Clear drops a pending page, hides its spinner and resets the page, rubric, address and field.
  search().Clear();
  EXPECT_FALSE(searchScreen.nextPageSpinner);
  platform::RunLoop::main().advance(1);
  EXPECT_TRUE(search().SearchDoneList.empty());
  EXPECT_EQ(search().CurrentPage, 0);
  EXPECT_EQ(search().ThemeNum, 0);
  EXPECT_EQ(search().AddressNum, 0);
  EXPECT_EQ(searchScreen.what, "");

  // Clear also ends a rubric search: the next page it could ask for is not the rubric's.
  search().ShowSearchRub(1);
  search().Clear();
  EXPECT_EQ(search().ThemeNum, 0);
}

TEST_F(SearchFlowTest, RubricAndAddressPagesContinueTheirMode) {
  search().ShowSearchRub(2);
  // A rubric search sets ThemeNum and shows the panel; 20 bakeries give no next page.
  EXPECT_EQ(search().ThemeNum, 2);
  EXPECT_EQ(search().SearchDoneList.size(), 20u);
  EXPECT_FALSE(search().NextPageAvalible);
  EXPECT_EQ(searchScreen.count("show panel"), 1u);

  SearchItem address;
  address.idnum = Value(directory::kLenina9);
  search().ShowSearchForAddress(address);
  // An address search sets AddressNum and clears ThemeNum, and its next page continues the address
  // search: 20 + 1 cafés at Ленина 9.
  EXPECT_EQ(search().AddressNum, directory::kLenina9);
  EXPECT_EQ(search().ThemeNum, 0);
  search().GoToNextPage();
  platform::RunLoop::main().advance(0.1);
  EXPECT_EQ(search().SearchDoneList.size(), 21u);
}

TEST_F(SearchFlowTest, WhereOnlySearch) {
  // Only the 21 cafés are at Ленина 9, so a where-only search gives a full page and a next one.
  search().ShowSearchWhatWhere("", "ленина 9");
  EXPECT_EQ(search().SearchDoneList.size(), 20u);
  EXPECT_TRUE(search().NextPageAvalible);
}

TEST_F(SearchFlowTest, TheHistoryIgnoresCaseAndKeepsCitiesApart) {
  search().ShowSearchWhatWhere("Кофейня", "");
  // Case-insensitive matching keeps one cache entry with the first spelling; the city id is stored
  // as text.
  search().ShowSearchWhatWhere("КОФЕЙНЯ", "");
  ASSERT_EQ(app->SearchCache.size(), 1u);
  EXPECT_EQ(app->SearchCache[0]->what, "Кофейня");
  EXPECT_EQ(app->SearchCache[0]->idnum, "1");

  // Entries of another city and entries written before entries knew their city.
  auto other = std::make_shared<SearchCacheItem>();
  other->what = "кофейня";
  other->idnum = "2";
  auto old = std::make_shared<SearchCacheItem>();
  old->what = "Пекарня";
  app->SearchCache.push_back(other);
  app->SearchCache.push_back(old);
  // The other city's "кофейня" does not count, while the entry without a city blocks a second
  // "пекарня", so the cache stays at three.
  search().ShowSearchWhatWhere("пекарня", "");
  EXPECT_EQ(app->SearchCache.size(), 3u) << "the entry without a city counts as this city's";

  searchScreen.what = "коф";
  // Suggestions for "коф" come only from this city's entries.
  search().RefreshNearSearch();
  ASSERT_EQ(search().SearchList.size(), 1u);
  EXPECT_EQ(search().SearchList[0]->idnum, "1");
  searchScreen.what = "";
  searchScreen.where = "ленина";
  search().RefreshNearSearch();
  EXPECT_TRUE(search().SearchList.empty()) << "an entry without a where does not match a typed where";
}

TEST_F(SearchFlowTest, EmptyFieldsSuggestTheLatestTypedSearchesOfThisCity) {
  auto& bc = bookmarks();
  for (int i = 0; i < 12; ++i) bc.AddLastSearch("что " + std::to_string(i), Bookmark::kWhat);
  bc.AddLastSearch("кафе#!#Ленина", Bookmark::kWhatWhere);
  bc.AddLastSearch("битое", Bookmark::kWhatWhere);
  bc.AddLastSearch("Ленина", Bookmark::kWhere);
  auto foreign = bc.AddLastSearch("чужое", Bookmark::kWhat);
  foreign->CityId = 2;
  search().RefreshNearSearch();
  // Sixteen searches are recorded but ten are suggested, newest first; the what-where name splits
  // at "#!#" into what and where; the later where-only, malformed and other-city entries come
  // before neither of the first two, and the other city's appears nowhere.
  ASSERT_EQ(search().SearchList.size(), 10u);
  EXPECT_EQ(search().SearchList[0]->what, "кафе");
  EXPECT_EQ(search().SearchList[0]->where, "Ленина");
  EXPECT_EQ(search().SearchList[1]->what, "что 11");
  EXPECT_EQ(search().SearchList[1]->where, std::nullopt);
  for (const auto& s : search().SearchList) EXPECT_NE(s->what, "чужое");
}

TEST_F(SearchFlowTest, WithoutScreensTheFlowsStillRun) {
  // With every screen set to null, each flow below must still run: page fetch, rubric load,
  // filter, suggestions, firm details, bookmarks and bus stop search.
  gSearchController->Screen = nullptr;
  gBookmarkController->Screen = nullptr;
  gTransportController->Screen = nullptr;
  search().ShowSearchWhatWhere("кофейня", "");
  search().GoToNextPage();
  platform::RunLoop::main().advance(0.1);
  EXPECT_EQ(search().SearchDoneList.size(), 21u);
  search().ShowRubrics();
  platform::RunLoop::main().advance(0.3);
  // This city has two top-level rubrics, Кафе and Хлеб.
  EXPECT_EQ(search().GetRubricCount(search().RubricArray), 2);
  EXPECT_FALSE(search().RubricBeginSearch(search().RubricArray, false)) << "no field, no filter";
  search().RefreshNearSearch();
  EXPECT_EQ(search().SearchList.size(), 1u) << "the latest typed search";
  auto firm = search().SearchDoneList[0];
  search().ShowInformation(firm, true, 1, false);
  EXPECT_EQ(search().AddressArray.size(), 1u);
  bookmarks().Page = 1;
  bookmarks().UpdatePage();
  EXPECT_EQ(bookmarks().mList.size(), 2u);
  ASSERT_TRUE(bookmarks().GetCellFor(0));
  gTransportController->SelectBusSearchType(1);
  platform::RunLoop::main().advance(0.3);
  gTransportController->ShowSearchBusStop("нигде", 0);
  search().Clear();
  EXPECT_TRUE(search().SearchDoneList.empty());
}
