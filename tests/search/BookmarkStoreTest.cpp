// The bookmark store: saved forms, recording, the limit, cities, loading what a file holds, the page
// of a city and the edits of its rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "DirectoryFixture.h"
#include "core/ConfigArchive.h"
#include "platform/base/Log.h"
#include "search/Bookmark.h"

using platform::Value;
using A = Value::Array;

namespace {

// Builds a saved form: version, type, index, name, key, parameters and, when given, the city.
// Passing std::nullopt for the city gives the six-value form that version 1 records use.
A saved(Value version, Value type, Value index, Value name, Value key, Value params, std::optional<Value> city) {
  A a{version, type, index, name, key, params};
  if (city) a.push_back(*city);
  return a;
}

// Index of each listed or stored bookmark, by Name.
std::map<std::string, int> indexesOf(const BookmarkController::Dictionary& d) {
  // Keys are Name@CityId, so the same name in two cities appears as two entries. The map's sorted
  // order makes comparisons independent of dictionary order.
  std::map<std::string, int> out;
  for (const auto& [key, b] : d) out[b->Name + "@" + std::to_string(b->CityId)] = b->Index;
  return out;
}

// Names in mList order, which is the order of the page as shown.
std::vector<std::string> listed(const BookmarkController& bc) {
  std::vector<std::string> out;
  for (const auto& b : bc.mList) out.push_back(b->Name);
  return out;
}

// A firm SearchItem of kind "f". Its uuid and goid are offset from id (70+id and 80+id), so
// different ids give different stored parameters. A test can then tell which one a favourite
// holds, as with Parameters[0] == Value(9).
SearchItem firm(const std::string& name, int id) {
  SearchItem s;
  s.Name = name;
  s.idnum = Value(id);
  s.Type = "f";
  s.uuid = 70 + id;
  s.goid = 80 + id;
  return s;
}

}  // namespace

// Load accepts version 2 with seven values, and version 1 with six values and no city, which reads
// as city 0. Whole reals are accepted where integers are expected. Load refuses a later version, a
// missing city, too few values, a non-text name, non-array parameters, a fractional index and a
// type too large to hold.
TEST(BookmarkRecord, ReadsOnlyTheFormsItWrites) {
  const A params{Value(5), Value("Аптека"), Value("f"), Value(7), Value(8)};
  struct Case {
    const char* what;
    A form;
    bool read;
    int city;
  } cases[] = {
      {"version 2", saved(2, 7, 3, "Аптека", "7_Аптека", params, Value(4)), true, 4},
      {"version 1 has no city", saved(1, 0, 3, "Аптека", "Аптека", params, std::nullopt), true, 0},
      {"numbers stored as whole reals", saved(2.0, 7.0, 3.0, "Аптека", "k", params, Value(4.0)), true, 4},
      {"version 3", saved(3, 7, 3, "Аптека", "k", params, Value(4)), false, 0},
      {"version 2 without its city", saved(2, 7, 3, "Аптека", "k", params, std::nullopt), false, 0},
      {"five values", A{Value(1), Value(0), Value(0), Value("a"), Value("a")}, false, 0},
      {"a name that is a number", saved(2, 7, 3, 12, "k", params, Value(4)), false, 0},
      {"parameters that are text", saved(2, 7, 3, "a", "k", "x", Value(4)), false, 0},
      {"an index with a fraction", saved(2, 7, 2.5, "a", "k", params, Value(4)), false, 0},
      {"a type out of range", saved(2, 1e12, 0, "a", "k", params, Value(4)), false, 0},
  };
  for (const auto& c : cases) {
    Bookmark b;
    EXPECT_EQ(b.Load(c.form), c.read) << c.what;
    if (!c.read) {
      // Only Name is checked; an accepted form would have set it to "Аптека".
      EXPECT_TRUE(b.Name.empty()) << c.what << ": a refused form leaves the record as it was";
      continue;
    }
    EXPECT_EQ(b.CityId, c.city) << c.what;
    EXPECT_EQ(b.Index, 3) << c.what;
    EXPECT_EQ(b.Name, "Аптека") << c.what;
    EXPECT_EQ(b.Parameters, params) << c.what;
    // Save always writes the seven-value version 2 form, so a version 1 record comes back with
    // city 0 in its last slot.
    A again = b.Save();
    ASSERT_EQ(again.size(), 7u);
    EXPECT_EQ(again[0], Value(2));
    EXPECT_EQ(again[6], Value(c.city));
  }
}

// Values 0 to 4 must be present, with the name (value 1) as text and values 3 and 4 as numbers.
// These become uuid and goid. Optional values 5 and 6 are x and y: 120.9 is expected back as 120,
// and a missing y is 0.
TEST(BookmarkRecord, ItemNeedsFiveUsableValues) {
  struct Case {
    A params;
    bool item;
    float x, y;
  } cases[] = {
      {{Value(5), Value("Дом"), Value("house"), Value(7), Value(8)}, true, 0, 0},
      {{Value(5), Value("Дом"), Value("bus"), Value(7), Value(8), Value(120.9), Value(-40)}, true, 120, -40},
      {{Value(5), Value("Дом"), Value("bus"), Value(7), Value(8), Value(33)}, true, 33, 0},
      {{}, false, 0, 0},
      {{Value(5), Value("Дом"), Value("house"), Value(7)}, false, 0, 0},
      {{Value(5), Value(1), Value("house"), Value(7), Value(8)}, false, 0, 0},
      {{Value(5), Value("Дом"), Value("house"), Value("x"), Value(8)}, false, 0, 0},
  };
  for (const auto& c : cases) {
    Bookmark b;
    b.Parameters = c.params;
    auto item = b.GetSearchItem();
    ASSERT_EQ(item.has_value(), c.item) << c.params.size();
    if (!item) continue;
    EXPECT_EQ(item->idnum, Value(5));
    EXPECT_EQ(item->uuid, 7);
    EXPECT_EQ(item->goid, 8);
    EXPECT_EQ(item->x, c.x);
    EXPECT_EQ(item->y, c.y);
  }
}

// Exactly one "#!#" gives a pair, and the second part may be empty. No separator, or two
// separators, gives nothing.
TEST(BookmarkRecord, PairsSplitIntoExactlyTwo) {
  EXPECT_EQ(Bookmark::SplitPair("кафе#!#Ленина"), std::make_pair(std::string("кафе"), std::string("Ленина")));
  EXPECT_EQ(Bookmark::SplitPair("кафе#!#"), std::make_pair(std::string("кафе"), std::string()));
  EXPECT_FALSE(Bookmark::SplitPair("кафе"));
  EXPECT_FALSE(Bookmark::SplitPair("a#!#b#!#c"));
}

class BookmarkStoreTest : public DirectoryTest {};

// Text that is only whitespace records nothing and returns null.
TEST_F(BookmarkStoreTest, RecordingTrimsKeysAndMovesAKnownSearchToTheNewest) {
  openCity();
  auto& bc = bookmarks();
  EXPECT_EQ(bc.AddLastSearch(" \n\t", Bookmark::kWhat), nullptr);
  EXPECT_TRUE(bc.mLast.empty()) << "a blank text records nothing";

  // The key is "<city>_" plus the trimmed text, while Name keeps the text as typed, trailing space
  // included.
  BookmarkPtr cafe = bc.AddLastSearch("кафе ", Bookmark::kWhat);
  ASSERT_TRUE(cafe);
  EXPECT_EQ(cafe->Key, "1_кафе");
  EXPECT_EQ(cafe->CityId, 1);
  ASSERT_TRUE(bc.AddLastSearch("аптека", Bookmark::kWhat));
  ASSERT_TRUE(bc.AddLastSearch("кафе", Bookmark::kWhere)) << "another kind is another search";
  // Recording the same text and kind again returns null and adds nothing. It does move the
  // existing record to the newest Index, 2, which is why "кафе @1" ends up above the kWhere
  // "кафе@1".
  EXPECT_EQ(bc.AddLastSearch("кафе", Bookmark::kWhat), nullptr);
  EXPECT_EQ(bc.mLast.size(), 3u);
  EXPECT_EQ(cafe->Name, "кафе ") << "the first text stays";
  EXPECT_EQ(indexesOf(bc.mLast), (std::map<std::string, int>{{"аптека@1", 0}, {"кафе@1", 1}, {"кафе @1", 2}}));
}

// Indexes are dense, 0 for the oldest up to size-1 for the newest. With a limit of 50, the 51st
// search drops "поиск 0" and renumbers so that "поиск 1" is 0 and "поиск 50" is 49.
TEST_F(BookmarkStoreTest, TheFiftyFirstSearchDropsTheOldest) {
  openCity();
  auto& bc = bookmarks();
  for (int i = 0; i < 51; ++i) ASSERT_TRUE(bc.AddLastSearch("поиск " + std::to_string(i), Bookmark::kWhat));
  ASSERT_EQ(bc.mLast.size(), 50u);
  std::set<int> indexes;
  for (const auto& [key, b] : bc.mLast) {
    EXPECT_NE(b->Name, "поиск 0");
    indexes.insert(b->Index);
    if (b->Name == "поиск 50") {
      EXPECT_EQ(b->Index, 49);
    }
    if (b->Name == "поиск 1") {
      EXPECT_EQ(b->Index, 0);
    }
  }
  EXPECT_EQ(indexes.size(), 50u);
  EXPECT_EQ(*indexes.rbegin(), 49);
}

TEST_F(BookmarkStoreTest, AHugeSavedListComesBackToTheLimitKeepingTheNewest) {
  // A hand-made file far over the limit, in no particular order, over two cities: the first new
  // search keeps the 49 newest and itself, in their order, whatever the count.
  openCities({{.id = 1, .dbName = "c1"}, {.id = 2, .dbName = "c2"}});
  // 7919 is prime and shares no factor with 100000, so i*7919 mod 100000 visits each index 0 to
  // 99999 exactly once, in scrambled order. For example, i = 1 gives index 7919. Cities alternate
  // with i, so neighbouring indexes can belong to different cities.
  constexpr int kSaved = 100000;
  A file;
  file.reserve(kSaved);
  std::vector<int> cityOf(kSaved);
  for (int i = 0; i < kSaved; ++i) {
    const int index = static_cast<int>((static_cast<int64_t>(i) * 7919) % kSaved);
    const std::string name = "поиск " + std::to_string(index);
    cityOf[static_cast<size_t>(index)] = 1 + i % 2;
    file.emplace_back(saved(2, 1, index, name, "1_" + name, A{}, Value(cityOf[static_cast<size_t>(index)])));
  }
  auto& bc = bookmarks();
  bc.LoadConfig(std::move(file));
  // Loading does not trim: all 100000 records are kept until the next recording.
  ASSERT_EQ(bc.mLast.size(), static_cast<size_t>(kSaved));
  ASSERT_TRUE(bc.AddLastSearch("новый", Bookmark::kWhat));

  std::map<std::string, int> expected;
  // Only indexes 99951 to 99999 survive, renumbered 0 to 48 in their old order across both cities,
  // and "новый" in city 1 takes 49.
  for (int k = 0; k < 49; ++k) {
    const int index = kSaved - 49 + k;
    expected["поиск " + std::to_string(index) + "@" + std::to_string(cityOf[static_cast<size_t>(index)])] = k;
  }
  expected["новый@1"] = 49;
  EXPECT_EQ(indexesOf(bc.mLast), expected);
}

TEST_F(BookmarkStoreTest, TwoCitiesKeepTheirOwnSearchesAndFavourites) {
  openCities({{.id = 1, .dbName = "c1"}, {.id = 2, .dbName = "c2"}});
  auto& bc = bookmarks();
  ASSERT_TRUE(bc.AddLastSearch("кафе", Bookmark::kWhat));
  // AddFavorite returns true for a new favourite and false for one already known in this city. The
  // false case replaces the stored parameters, which is why city 1's favourite ends with
  // Parameters[0] == 6.
  EXPECT_TRUE(bc.AddFavorite(firm("Аптека", 5)));
  EXPECT_FALSE(bc.AddFavorite(firm("Аптека", 6))) << "a known favourite of this city is refreshed";

  selectCity(2);
  EXPECT_TRUE(bc.AddLastSearch("кафе", Bookmark::kWhat)) << "the same search in another city is its own";
  EXPECT_TRUE(bc.AddFavorite(firm("Аптека", 9)));
  // Page 1 shows searches and page 0 favourites, each limited to the current city.
  bc.Page = 1;
  bc.UpdatePage();
  EXPECT_EQ(listed(bc), std::vector<std::string>{"кафе"});
  EXPECT_EQ(bc.mList.front()->CityId, 2);
  bc.Page = 0;
  bc.UpdatePage();
  ASSERT_EQ(bc.mList.size(), 1u);
  EXPECT_EQ(bc.mList.front()->Parameters[0], Value(9));

  selectCity(1);
  bc.UpdatePage();
  ASSERT_EQ(bc.mList.size(), 1u);
  EXPECT_EQ(bc.mList.front()->Parameters[0], Value(6)) << "city 2's favourite left city 1's alone";
  EXPECT_EQ(bc.mList.front()->Index, 0);
  EXPECT_EQ(bc.mFavorites.size(), 2u);
  EXPECT_EQ(bc.mLast.size(), 2u);
}

// Indexes 9, 3 and 3 have gaps and a tie. Three entries cannot be read: version 3, a three-value
// array and plain text. A version 1 record sits in the searches, and favourites have indexes 7 and
// -4.
TEST_F(BookmarkStoreTest, AFileWithGapsAndUnreadableRecordsLoadsAndSavesWithoutLoss) {
  openCities({{.id = 1, .dbName = "c1"}, {.id = 2, .dbName = "c2"}});
  const A params{Value(5), Value("Дом"), Value("house"), Value(7), Value(8)};
  const A file{
      Value(saved(2, 1, 9, "девять", "1_девять", A{}, Value(1))),
      Value(saved(2, 1, 3, "три-а", "1_три-а", A{}, Value(2))),
      Value(saved(2, 1, 3, "три-б", "1_три-б", A{}, Value(1))),
      Value(saved(3, 1, 0, "будущее", "1_будущее", A{}, Value(1))),
      Value(A{Value(2), Value(1), Value(0)}),
      Value("не запись"),
      Value(saved(1, 8, 5, "старый", "8_старый", params, std::nullopt)),
      Value(saved(2, 0, 7, "Дом", "Дом", params, Value(1))),
      Value(saved(2, 0, -4, "Школа", "Школа", params, Value(1))),
  };
  auto& bc = bookmarks();
  {
    platform::LogCapture log;
    bc.LoadConfig(file);
    // Each unreadable entry logs once, hence 3.
    EXPECT_EQ(log.count("could not be read"), 3u);
  }
  // Dense per dictionary: ties keep file order, the version 1 record has city 0.
  EXPECT_EQ(indexesOf(bc.mLast),
            (std::map<std::string, int>{{"три-а@2", 0}, {"три-б@1", 1}, {"старый@0", 2}, {"девять@1", 3}}));
  EXPECT_EQ(indexesOf(bc.mFavorites), (std::map<std::string, int>{{"Школа@1", 0}, {"Дом@1", 1}}));
  bc.Page = 1;
  bc.UpdatePage();
  // "старый" has city 0 and is not shown in city 1.
  EXPECT_EQ(listed(bc), (std::vector<std::string>{"девять", "три-б"})) << "only city 1's, newest first";

  for (int i = 0; i < 51; ++i) bc.AddLastSearch("новый " + std::to_string(i), Bookmark::kWhat);
  EXPECT_EQ(bc.mLast.size(), 50u);

  // Through config.dat and a new application: the unreadable ones are back unchanged, the rest too.
  app->SaveConfig();
  const A before = bc.SaveConfig();
  for (const Value& raw : {file[3], file[4], file[5]})
    EXPECT_NE(std::find(before.begin(), before.end(), raw), before.end()) << "kept as written";
  newApp();
  app->LoadConfig();
  ASSERT_TRUE(app->CurrentCity);
  A after = gBookmarkController->SaveConfig();
  EXPECT_TRUE(std::is_permutation(before.begin(), before.end(), after.begin(), after.end()));
}

// Two forms share the key "1_кафе". The later one is the live record, renumbered to Index 0, and
// the earlier form is still written out by SaveConfig.
TEST_F(BookmarkStoreTest, AKeySavedTwiceUsesTheLaterAndKeepsTheEarlier) {
  openCity();
  const A first = saved(2, 1, 0, "кафе", "1_кафе", A{}, Value(1));
  const A second = saved(2, 1, 1, "Кафе!", "1_кафе", A{}, Value(1));
  auto& bc = bookmarks();
  bc.LoadConfig(A{Value(first), Value(second)});
  ASSERT_EQ(bc.mLast.size(), 1u);
  EXPECT_EQ(bc.mLast.begin()->second->Name, "Кафе!");
  EXPECT_EQ(bc.mLast.begin()->second->Index, 0);
  const A out = bc.SaveConfig();
  EXPECT_NE(std::find(out.begin(), out.end(), Value(first)), out.end());
}

TEST_F(BookmarkStoreTest, ClearingForgetsOnlyThisCitysSearches) {
  openCities({{.id = 1, .dbName = "c1"}, {.id = 2, .dbName = "c2"}});
  auto& bc = bookmarks();
  bc.AddLastSearch("один", Bookmark::kWhat);
  bc.AddFavorite(firm("Аптека", 5));
  selectCity(2);
  bc.AddLastSearch("два", Bookmark::kWhat);
  selectCity(1);
  bc.AddLastSearch("три", Bookmark::kWhat);
  bc.Page = 0;
  bc.UpdatePage();
  const int reloads = bookmarksScreen.reloads;
  // Only city 1's searches go. City 2's "два" stays and is renumbered to 0. The favourites page
  // being shown is rebuilt, which the reloads counter shows, but it keeps its one row.
  bc.ClearLastSearch();
  EXPECT_EQ(indexesOf(bc.mLast), (std::map<std::string, int>{{"два@2", 0}}));
  EXPECT_EQ(listed(bc), std::vector<std::string>{"Аптека"}) << "the favourites page stays on show";
  EXPECT_GT(bookmarksScreen.reloads, reloads);
}

TEST_F(BookmarkStoreTest, AListShowsThisCityNewestFirst) {
  openCities({{.id = 1, .dbName = "c1"}, {.id = 2, .dbName = "c2"}});
  auto& bc = bookmarks();
  bc.LoadConfig(A{Value(saved(2, 1, 3, "три", "1_три", A{}, Value(1))), Value(saved(2, 1, 0, "ноль", "1_ноль", A{}, Value(1))),
                  Value(saved(2, 1, 7, "семь", "1_семь", A{}, Value(1))), Value(saved(2, 1, 5, "чужой", "1_чужой", A{}, Value(2)))});
  // After loading, with no Page chosen, UpdatePage lists nothing.
  bc.UpdatePage();
  EXPECT_TRUE(bc.mList.empty()) << "no page chosen yet";
  bc.Page = 1;
  bc.UpdatePage();
  // City 1 only, by descending Index 7, 3, 0. "чужой" belongs to city 2.
  EXPECT_EQ(listed(bc), (std::vector<std::string>{"семь", "три", "ноль"}));
}

// Favourites of two cities, interleaved: edits of city 1's rows.
TEST_F(BookmarkStoreTest, MovesAndDeletesKeepIndexesDenseAndOtherCitiesInPlace) {
  struct Edit {
    char op;  // 'm' move, 'd' delete
    int a, b;
  };
  struct Case {
    const char* what;
    std::vector<int> cities;  // the city of each favourite, added in this order (names A, B, C...)
    std::vector<Edit> edits;
    std::vector<std::string> listedAfter;
    std::map<std::string, int> indexes;
  } cases[] = {
      {"one city: row 0 to row 2 of five", {1, 1, 1, 1, 1}, {{'m', 0, 2}}, {"D", "C", "E", "B", "A"},
       {{"A@1", 0}, {"B@1", 1}, {"E@1", 2}, {"C@1", 3}, {"D@1", 4}}},
      {"one city: the last row to the top", {1, 1, 1}, {{'m', 2, 0}}, {"A", "C", "B"}, {{"A@1", 2}, {"C@1", 1}, {"B@1", 0}}},
      {"one city: deleting the last row", {1, 1, 1}, {{'d', 2, 0}}, {"C", "B"}, {{"B@1", 0}, {"C@1", 1}}},
      {"one city: deleting the top row", {1, 1, 1}, {{'d', 0, 0}}, {"B", "A"}, {{"A@1", 0}, {"B@1", 1}}},
      {"two cities: a move uses city 1's Indexes", {1, 2, 1, 1, 2}, {{'m', 0, 2}}, {"C", "A", "D"},
       {{"A@1", 2}, {"B@2", 1}, {"C@1", 3}, {"D@1", 0}, {"E@2", 4}}},
      {"two cities: a delete closes the gap in both", {1, 2, 1, 1, 2}, {{'d', 1, 0}}, {"D", "A"},
       {{"A@1", 0}, {"B@2", 1}, {"D@1", 2}, {"E@2", 3}}},
      {"two cities: move then delete", {1, 2, 1, 1, 2}, {{'m', 2, 0}, {'d', 0, 0}}, {"D", "C"},
       {{"B@2", 1}, {"C@1", 0}, {"D@1", 2}, {"E@2", 3}}},
      {"rows outside the list change nothing", {1, 1}, {{'m', 0, 2}, {'d', 2, 0}, {'m', -1, 0}, {'d', -1, 0}}, {"B", "A"},
       {{"A@1", 0}, {"B@1", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    openCities({{.id = 1, .dbName = "c1"}, {.id = 2, .dbName = "c2"}});
    auto& bc = bookmarks();
    for (size_t i = 0; i < c.cities.size(); ++i) {
      selectCity(c.cities[i]);
      ASSERT_TRUE(bc.AddFavorite(firm(std::string(1, static_cast<char>('A' + i)), static_cast<int>(i))));
    }
    selectCity(1);
    bc.Page = 0;
    bc.UpdatePage();
    for (const auto& e : c.edits) {
      const int n = static_cast<int>(bc.mList.size());
      // A move needs both rows on the page and a delete only its one row. Rows outside make the
      // call return false and change nothing.
      const bool inside = e.op == 'm' ? (e.a >= 0 && e.a < n && e.b >= 0 && e.b < n) : (e.a >= 0 && e.a < n);
      EXPECT_EQ(e.op == 'm' ? bc.MoveBookmark(e.a, e.b) : bc.DeleteBookmark(e.a), inside);
    }
    EXPECT_EQ(listed(bc), c.listedAfter);
    EXPECT_EQ(indexesOf(bc.mFavorites), c.indexes);
    // Rebuilding from the stored Indexes must give the same order the edits left in mList.
    bc.UpdatePage();
    EXPECT_EQ(listed(bc), c.listedAfter) << "the order holds when the page is built again";
  }
}

TEST_F(BookmarkStoreTest, RenamingChangesTheNameOnly) {
  openCity();
  auto& bc = bookmarks();
  bc.AddFavorite(firm("Аптека", 5));
  bc.Page = 0;
  bc.UpdatePage();
  // An empty name is accepted. Row 1 does not exist on a one-row page.
  EXPECT_TRUE(bc.RenameBookmark(0, ""));
  EXPECT_FALSE(bc.RenameBookmark(1, "x"));
  EXPECT_EQ(bc.mList[0]->Name, "");
  EXPECT_EQ(bc.mList[0]->Key, "Аптека");
  // Renaming leaves Key as the original name, so adding the same firm again finds the existing
  // favourite and returns false.
  EXPECT_FALSE(bc.AddFavorite(firm("Аптека", 6))) << "still found by its key";
}

// Each kind gets the reuse identifier "CellType<type>" and a 320x44 cell. Caption labels have tag
// 0, right-aligned and grey, and value labels have tags 1 and 2. The pair kinds 5 and 6 show
// "ERROR" in both values when SplitPair fails. An unknown kind such as 42 gets neither captions
// nor values.
TEST_F(BookmarkStoreTest, CellsByKind) {
  openCity();
  auto& bc = bookmarks();
  struct Case {
    int type;
    std::string name;
    std::vector<std::string> captions;
    std::string value1, value2;
  } cases[] = {
      {1, "кафе", {"Поиск:"}, "кафе", ""},
      {2, "Ленина", {"Поиск:"}, "Ленина", ""},
      {3, "12", {"Транспорт:"}, "12", ""},
      {4, "Вокзал", {"Поиск:"}, "Вокзал", ""},
      {5, "Вокзал#!#Театр", {"Начало:", "Конец:"}, "Вокзал", "Театр"},
      {5, "Вокзал", {"Начало:", "Конец:"}, "ERROR", "ERROR"},
      {6, "кафе#!#Ленина", {"Что:", "Где:"}, "кафе", "Ленина"},
      {6, "кафе#!#а#!#б", {"Что:", "Где:"}, "ERROR", "ERROR"},
      {7, "Аптека", {"Информация:"}, "Аптека", ""},
      {8, "Ленина 9", {"Место:"}, "Ленина 9", ""},
      {9, "Вокзал", {"Остановка:"}, "Вокзал", ""},
      {42, "что-то", {}, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.type));
    auto b = std::make_shared<Bookmark>();
    b->Type = c.type;
    b->Name = c.name;
    b->CityId = 1;
    bc.mList = {b};
    BookmarkCellPtr cell = bc.GetCellFor(0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier, "CellType" + std::to_string(c.type));
    EXPECT_EQ(cell->frame, (BookmarkCell::Frame{0, 0, 320, 44}));
    std::vector<std::string> captions;
    for (const auto& l : cell->labels)
      if (l.tag == 0) {
        captions.push_back(l.text);
        EXPECT_TRUE(l.alignRight && l.grey);
      }
    EXPECT_EQ(captions, c.captions);
    auto* v1 = cell->labelWithTag(1);
    auto* v2 = cell->labelWithTag(2);
    EXPECT_EQ(v1 ? v1->text : "", c.value1);
    EXPECT_EQ(v2 ? v2->text : "", c.value2);
    // Two-value cells stack at y 1 and 21, while a single value sits at y 11 beside its 70-wide
    // caption.
    if (c.captions.size() == 2) {
      EXPECT_EQ(v1->frame, (BookmarkCell::Frame{77, 1, 240, 21}));
      EXPECT_EQ(v2->frame, (BookmarkCell::Frame{77, 21, 240, 21}));
    } else if (c.captions.size() == 1) {
      EXPECT_EQ(v1->frame, (BookmarkCell::Frame{77, 11, 240, 21}));
      EXPECT_EQ(cell->labels[0].frame, (BookmarkCell::Frame{1, 11, 70, 21}));
      EXPECT_TRUE(cell->labels[0].adjustsFontSizeToFitWidth);
    }
  }

  // A favourite: its name in the cell's own label, a detail button, the reorder control.
  auto fav = std::make_shared<Bookmark>();
  fav->Name = "Аптека";
  bc.mList = {fav};
  auto cell = bc.GetCellFor(0);
  EXPECT_EQ(cell->text, "Аптека");
  EXPECT_EQ(cell->accessory, BookmarkCell::Accessory::DetailDisclosureButton);
  EXPECT_TRUE(cell->showsReorderControl);
  EXPECT_TRUE(cell->labels.empty());
  // Rows outside mList give no cell.
  EXPECT_EQ(bc.GetCellFor(1), nullptr);
  EXPECT_EQ(bc.GetCellFor(-1), nullptr);

  // A reused cell keeps its labels and only gets the new texts.
  auto what = std::make_shared<Bookmark>();
  what->Type = 6;
  what->Name = "аптека#!#Садовая";
  bc.mList = {what};
  // A cell queued under "CellType6" is handed back as the same object. Its existing tagged labels
  // only receive the new texts, and no labels are added.
  auto old = std::make_shared<BookmarkCell>();
  old->reuseIdentifier = "CellType6";
  BookmarkCell::Label l1, l2;
  l1.tag = 1;
  l2.tag = 2;
  old->labels = {l1, l2};
  bookmarksScreen.queue["CellType6"] = {old};
  auto reused = bc.GetCellFor(0);
  EXPECT_EQ(reused, old);
  ASSERT_EQ(reused->labels.size(), 2u);
  EXPECT_EQ(reused->labelWithTag(1)->text, "аптека");
  EXPECT_EQ(reused->labelWithTag(2)->text, "Садовая");
}
