// Replaying a bookmark by its kind, on a small city with cafés and a firm card.

#include <gtest/gtest.h>

#include "DirectoryFixture.h"
#include "map/MapController.h"
#include "search/Bookmark.h"
#include "transport/TransportController.h"

using platform::Value;
using A = Value::Array;

namespace {

// Fills a city with the shared address and three firms, ids 101 to 103, named "Кофейня 1" to
// "Кофейня 3", all at kLenina9. These three are why every successful search case below expects a
// count of 3. The int argument is not used.
void fillCity(SQDB& db, int) {
  directory::addAddress(db);
  for (int k = 1; k <= 3; ++k) directory::addFirm(db, 100 + k, "Кофейня " + std::to_string(k), 1, 0, directory::kLenina9);
}

}  // namespace

class BookmarkReplayTest : public DirectoryTest {
 protected:
  // Opens two cities, ids 1 and 2, with fillCity as the filler. Cities 1 and 2 let the cases check
  // that a bookmark of city 2, replayed while city 1 is current, has no effect.
  void SetUp() override {
    DirectoryTest::SetUp();
    openCities({{.id = 1, .dbName = "c1"}, {.id = 2, .dbName = "c2"}}, fillCity);
  }

  // What a replay did, in one line.
  std::string effects() {
    // Joins one segment per observed screen, each ending in ';', so an empty string means the
    // replay changed nothing the test watches. Map coordinates are truncated to int, so the stop's
    // x of 150.7 prints as "150". The transport segment is skipped while searchKind is still -1,
    // the value the loop resets it to.
    std::string out;
    if (const auto& item = gMapController->CurrentAddress)
      out += "map " + item->Name + " " + std::to_string(static_cast<int>(item->x)) + "," +
             std::to_string(static_cast<int>(item->y)) + ";";
    if (transportScreen.searchKind != -1) out += "transport " + std::to_string(transportScreen.searchKind) + ";";
    if (searchScreen.count("show search") || searchScreen.count("what="))
      out += "search " + searchScreen.what + "|" + searchScreen.where + " " + std::to_string(search().SearchDoneList.size()) + ";";
    if (search().CurrentSearchItem) out += "card " + search().CurrentSearchItem->Name + " " + std::to_string(search().AddressArray.size()) + ";";
    return out;
  }
};

TEST_F(BookmarkReplayTest, EachKindReopensWhatItRecorded) {
  // The firm and house forms hold id, name, kind and two numbers. The stop adds two more values,
  // which end up as the map x and y in the type 9 case below.
  const A firm{Value(101), Value("Кофейня 1"), Value("f"), Value(5000), Value(7000)};
  const A house{Value(1000), Value("улица Ленина 9"), Value("house"), Value(5000), Value(7000)};
  const A stop{Value(3), Value("Вокзал"), Value("bus"), Value(501), Value(0), Value(150.7), Value(250)};
  struct Case {
    int type;
    std::string name;
    A params;
    int city;
    std::string effect;
  } cases[] = {
      {0, "Кофейня 1", firm, 1, "map Кофейня 1 0,0;"},
      {1, "кофейня", {}, 1, "search кофейня| 3;"},
      {2, "ленина 9", {}, 1, "search |ленина 9 3;"},
      {3, "12", {}, 1, "transport 1;"},
      {4, "Вокзал", {}, 1, "transport 0;"},
      {5, "Вокзал#!#Театр", {}, 1, ""},
      {6, "кофейня#!#ленина 9", {}, 1, "search кофейня|ленина 9 3;"},
      {6, "кофейня", {}, 1, ""},
      {7, "Кофейня 2", {Value(102), Value("Кофейня 2"), Value("f"), Value(0), Value(0)}, 1, "card Кофейня 2 1;"},
      {8, "улица Ленина 9", house, 1, "map улица Ленина 9 0,0;"},
      {9, "Вокзал", stop, 1, "map Вокзал 150,250;"},
      {11, "что-то", firm, 1, ""},
      {1, "кофейня", {}, 2, ""},
      {0, "Кофейня 1", {}, 1, ""},
      {7, "Кофейня 2", {Value(102)}, 1, ""},
  };
  // Each case starts from a reset map address, transport kind, search calls, card and last
  // bookmark. Without this, effects() and mLastBookmark could show what an earlier case did.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.name + " city " + std::to_string(c.city));
    gMapController->CurrentAddress.reset();
    transportScreen.searchKind = -1;
    searchScreen.calls.clear();
    search().CurrentSearchItem.reset();
    bookmarks().mLastBookmark.reset();
    auto b = std::make_shared<Bookmark>();
    b->Type = c.type;
    b->Name = c.name;
    b->Parameters = c.params;
    b->CityId = c.city;
    bookmarks().TryOpenBookmark(b);
    EXPECT_EQ(effects(), c.effect);
    // Kinds 5, 6 and 11 are expected to become the last bookmark even when nothing visible
    // happens. Examples are the route pair, the type 6 text without "#!#", and the unknown kind
    // 11. Any other case with no effect must not be recorded: the city 2 search, and the firm and
    // card with too few parameters.
    if (!c.effect.empty() || c.type == 5 || c.type == 6 || c.type == 11) {
      EXPECT_EQ(bookmarks().mLastBookmark, b);
    } else {
      EXPECT_EQ(bookmarks().mLastBookmark, nullptr) << "not replayed";
    }
  }
}

// Three searches recorded in order. Page 1 lists this city's searches newest first, so the oldest,
// "кофейня", is at the back.
TEST_F(BookmarkReplayTest, ReplayingASearchMakesItTheNewest) {
  auto& bc = bookmarks();
  bc.AddLastSearch("кофейня", Bookmark::kWhat);
  bc.AddLastSearch("Кофейня 2", Bookmark::kFirmCard)->Parameters = {Value(102), Value("Кофейня 2"), Value("f"), Value(0), Value(0)};
  bc.AddLastSearch("библиотека", Bookmark::kWhat);
  bc.Page = 1;
  bc.UpdatePage();
  ASSERT_EQ(bc.mList.back()->Name, "кофейня");
  // Replaying the oldest search moves it to the front with Index 2, the highest of three.
  bc.TryOpenBookmark(bc.mList.back());
  bc.UpdatePage();
  EXPECT_EQ(bc.mList.front()->Name, "кофейня");
  EXPECT_EQ(bc.mList.front()->Index, 2);
  // The card is now the oldest. Replaying it moves it to the front without adding a record, so
  // mLast stays at 3.
  bc.TryOpenBookmark(bc.mList.back());  // the card
  bc.UpdatePage();
  EXPECT_EQ(bc.mList.front()->Name, "Кофейня 2");
  EXPECT_EQ(bc.mLast.size(), 3u);

  // A search that finds nothing moves nothing.
  bc.TryOpenBookmark(bc.mList.back());  // "библиотека"
  bc.UpdatePage();
  // No firm matches "библиотека", so the replay raises the alert and the search keeps its place at
  // the back.
  EXPECT_EQ(bc.mList.back()->Name, "библиотека");
  EXPECT_EQ(alerts, std::vector<std::string>{"Ничего не найдено."});
}
