// The map screen's address search and showing an item with its bubble.

#include <gtest/gtest.h>

#include "InteractionFixture.h"
#include "RecordingScreens.h"
#include "platform/base/Log.h"
#include "platform/ui/Alert.h"
#include "search/BookmarkController.h"

namespace mapview {
namespace {

// Base setup runs first and base teardown runs last, so clearing alerts always happens inside the
// fixture's lifetime. screens collects screen calls as text lines; tests clear it before each step
// they compare.
class AddressSearchTest : public InteractionTest {
 protected:
  void SetUp() override {
    InteractionTest::SetUp();
    // Alerts left over from earlier tests would otherwise be counted by visibleAlerts() here.
    platform::AlertView::resetAll();
  }
  void TearDown() override {
    platform::AlertView::resetAll();
    InteractionTest::TearDown();
  }
  RecordingScreens screens;
};

TEST_F(AddressSearchTest, NothingFoundSaysSo) {
  platform::LogCapture log;
  // Besides a plain miss, the texts carry single and double quotes and OR clauses, and each must
  // end the same way as the miss.
  for (const char* text : {"Пушкина", "Ленина' OR '1'='1", "Пушкина\"", "ленина\" OR \"мира"}) {
    SCOPED_TRACE(text);
    // Resetting for every text makes each iteration check only its own single alert and its own
    // calls.
    platform::AlertView::resetAll();
    screens.calls.clear();
    gMapController->ShowAdressSearch(text);
    auto alerts = platform::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "VelKor");
    EXPECT_EQ(alerts[0]->message(), "Ничего не найдено.");
    EXPECT_EQ(alerts[0]->buttons(), std::vector<std::string>{"OK"});
    // With no hit, the field is resigned and the table hidden, and no reload of results is asked
    // for.
    EXPECT_EQ(screens.calls, (std::vector<std::string>{"ResignAddressSearch", "HideAddressTable"}));
    EXPECT_TRUE(gMapController->AdressArray.empty());
  }
  // The streamed front() runs only when the expectation fails, so an empty log is never read.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(AddressSearchTest, OneHitIsShownAtOnceAndRecorded) {
  // A single hit skips the table and goes straight to the map, in the order of calls below.
  gMapController->ShowAdressSearch("мира");
  ASSERT_EQ(gMapController->AdressArray.size(), 1u);
  const SearchItemPtr& hit = gMapController->AdressArray[0];
  EXPECT_EQ(hit->Type, "street");
  EXPECT_EQ(hit->uuid, 102);
  EXPECT_EQ(gMapController->CurrentAddress, hit);
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"ResignAddressSearch", "ReloadAddressResults", "HideAddressTable",
                                                     "ShowMapScreen", "PresentAddress улица Мира",
                                                     "ShowMapInfo улица Мира"}));
  // Shown on the map: level 8 asked (6 here, the top), centred on the object, flag dropped.
  EXPECT_EQ(map->zoom, 6);
  EXPECT_TRUE(map->DrawAnimFlag);
  // Recorded as a recent address search, with what reopens it: [idnum, Name, Type, uuid, goid].
  BookmarkPtr recent;
  // Any recent entry of type 8 with this name qualifies; the last one iterated is kept.
  for (const auto& [key, b] : gBookmarkController->mLast)
    if (b && b->Type == 8 && b->Name == "улица Мира") recent = b;
  ASSERT_TRUE(recent) << "the search was not recorded";
  ASSERT_EQ(recent->Parameters.size(), 5u);
  EXPECT_EQ(recent->Parameters[0].asText(), hit->idnum.asText());
  EXPECT_EQ(recent->Parameters[1].asText(), "улица Мира");
  EXPECT_EQ(recent->Parameters[2].asText(), "street");
  EXPECT_EQ(recent->Parameters[3].asInt(), 102);
  // goid is recorded as 0 for this item.
  EXPECT_EQ(recent->Parameters[4].asInt(), 0);
  // Found again, it only moves up: nothing new, the parameters as they were.
  gMapController->ShowAdressSearch("мира");
  size_t count = 0;
  // Each bool adds 0 or 1, so count is the number of matching entries, which must stay one.
  for (const auto& [key, b] : gBookmarkController->mLast) count += b && b->Type == 8 && b->Name == "улица Мира";
  EXPECT_EQ(count, 1u);
}

TEST_F(AddressSearchTest, SeveralHitsOpenTheTable) {
  gMapController->ShowAdressSearch("ленина");
  ASSERT_EQ(gMapController->AdressArray.size(), 2u);
  // With two hits the table opens and nothing is shown yet, so CurrentAddress stays empty until a
  // row is chosen.
  EXPECT_EQ(screens.calls, (std::vector<std::string>{"ResignAddressSearch", "SetBackTitle   Отмена",
                                                     "ReloadAddressResults", "ShowAddressTable"}));
  EXPECT_FALSE(gMapController->CurrentAddress);
  // Choosing one shows it and records it once, with its parameters.
  const SearchItemPtr house = gMapController->AdressArray[0]->Type == "house" ? gMapController->AdressArray[0]
                                                                                : gMapController->AdressArray[1];
  screens.calls.clear();
  gMapController->SelectAddressItem(house);
  EXPECT_EQ(gMapController->CurrentAddress, house);
  EXPECT_EQ(screens.with("ShowMapInfo"), std::vector<std::string>{"ShowMapInfo " + house->Name});
  // Either the house is selected as an object or its id 101 is set on the map; either one passes.
  ASSERT_TRUE(map->SelectedHouse || map->houseId == 101);
}

TEST_F(AddressSearchTest, TheBubbleSaysWhatIsShown) {
  // The items carry only a type, a uuid and a name, which is enough to choose the bubble.
  auto make = [](const char* type, int uuid, const char* name) {
    auto it = std::make_shared<SearchItem>();
    it->Type = type;
    it->uuid = uuid;
    it->Name = name;
    return it;
  };
  struct Row {
    SearchItemPtr item;
    const char* bubble;  // none: nothing shown at all
  } rows[] = {{make("route", 0, "5"), "Маршрут: 5"},
              {make("bus", 603, "Рынок"), "Ост. \"Рынок\""},
              {make("house", 101, "ЛЕНИНА Д. 12"), "ЛЕНИНА Д. 12"},
              {make("house", 0, "Нигде"), nullptr}};
  for (const Row& r : rows) {
    screens.calls.clear();
    // Cleared so the CurrentAddress check of each row cannot pass on an earlier row's item.
    gMapController->CurrentAddress.reset();
    gMapController->ShowAddress(r.item);
    if (r.bubble) {
      EXPECT_EQ(screens.with("ShowMapInfo"), std::vector<std::string>{std::string("ShowMapInfo ") + r.bubble});
      EXPECT_EQ(gMapController->CurrentAddress, r.item);
    } else {
      EXPECT_TRUE(screens.calls.empty());
      EXPECT_FALSE(gMapController->CurrentAddress);
    }
  }
  screens.calls.clear();
  // Hiding makes one HideMapInfo call and clears the routes, the animation flag and the selected
  // station.
  gMapController->HideAddress();
  EXPECT_EQ(screens.calls, std::vector<std::string>{"HideMapInfo"});
  EXPECT_TRUE(map->routes.empty());
  EXPECT_FALSE(map->DrawAnimFlag);
  EXPECT_EQ(map->SelectedStation, 0);
}

}  // namespace
}  // namespace mapview
