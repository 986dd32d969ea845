// The transport controller on a small city drawn as text: stop and route searches, a route's two
// directions, the routes through a stop, the planner's load, the two points and the path search
// with the rows that show its result.
//
//     A-----------B-----------C        one street; route 7 runs a-b-c and back, route 9 a-b
//     a           b           c

#include <gtest/gtest.h>

#include "map/EAGLView.h"
#include "map/MapController.h"
#include "search/Bookmark.h"
#include "search/DirectoryFixture.h"

using platform::Value;

namespace {

// Fills every opened city's database the same way, since the city id argument is ignored, so a
// city change switches to an identical network and the tests check state being reset rather than
// different data. The extra stop row shares its name with the address added next, so one point
// text finds both a stop and a house.
void fillNetwork(SQDB& db, int) {
  directory::addLine(db);
  // A stop and a house that one text finds both.
  directory::insert(db, "dv_stops", {Value(int64_t{20}), "Ленина", 600.0, 100.0, Value(int64_t{30}), "1020", "", ""});
  directory::addAddress(db);
  // House 5000 at (1800, 100) is what PointEntry expects as the second candidate and what
  // ThePathSearchsAlerts uses as a known guid and position.
  directory::insert(db, "HouseInfo", {5000, 1800.0, 100.0});
}

// Collects the row texts in display order so a whole section can be compared as one string list.
std::vector<std::string> texts(const TransportController::Section& s) {
  std::vector<std::string> out;
  for (const auto& r : s.rows) out.push_back(r.text);
  return out;
}

// Only the type, name and coordinates are set; every other field keeps its default.
CheckPointItemPtr stopPoint(const std::string& name, float x, float y) {
  auto p = std::make_shared<CheckPointItem>();
  p->type = CheckPointItem::kStop;
  p->Name = name;
  p->x = x;
  p->y = y;
  return p;
}

}  // namespace

class TransportControllerTest : public DirectoryTest {
 protected:
  // Both cities have routes enabled and get the same contents from fillNetwork.
  void SetUp() override {
    DirectoryTest::SetUp();
    openCities({{.id = 1, .dbName = "c1", .routes = true}, {.id = 2, .dbName = "c2", .routes = true}}, fillNetwork);
  }
  TransportController& transport() { return *gTransportController; }
  // Selecting search type 1 schedules the planner load, and advancing the main run loop by
  // kPlannerLoadDelay runs it. As a gtest ASSERT inside a void helper, a failure here returns only
  // from this helper, not from the calling test.
  void loadPlanner() {
    transport().SelectBusSearchType(1);
    platform::RunLoop::main().advance(TransportController::kPlannerLoadDelay);
    ASSERT_TRUE(transport().pathFinding->IsLoaded());
  }
  // Turns the recorded recent searches into (type, name) pairs in the map's own order.
  std::vector<std::pair<int, std::string>> lastSearches() {
    std::vector<std::pair<int, std::string>> out;
    for (const auto& [k, b] : bookmarks().mLast) out.emplace_back(b->Type, b->Name);
    return out;
  }
};

TEST_F(TransportControllerTest, SearchesWithAndWithoutRows) {
  struct Case {
    const char* text;
    int kind;
    std::vector<std::string> names;
    const char* type;
    const char* title;
    // -1 marks a search that records nothing, shows the not-found alert and leaves windowState at
    // 1.
    int recorded;
  } cases[] = {
      {"остановка", 0, {"Остановка a", "Остановка b", "Остановка c"}, "bus", "", Bookmark::kStopName},
      {"7", 1, {"7"}, "route", "Найденный транспорт:", Bookmark::kRouteNumber},
      {"нигде", 0, {}, "", "", -1},
      {"99", 1, {}, "", "Найденный транспорт:", -1},
  };
  // windowState is set to -1 before each case so the expected 1 or 2 must come from this search.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    bookmarks().mLast.clear();
    alerts.clear();
    transportScreen.windowState = -1;
    transport().ShowSearchBusStop(c.text, c.kind);
    std::vector<std::string> names;
    for (const auto& i : transport().SearchDoneList) {
      names.push_back(i->Name);
      EXPECT_EQ(i->Type, c.type);
    }
    EXPECT_EQ(names, c.names);
    // Kind 1 is the route-number search and kind 0 the stop-name search; the two flags must be
    // opposite, and either kind resets BusSearchType to 0.
    EXPECT_EQ(transport().LastSearchByRouteList, c.kind == 1);
    EXPECT_EQ(transport().SearchStationOrRoute, c.kind == 0);
    EXPECT_EQ(transportScreen.searchKind, c.kind);
    EXPECT_EQ(transport().BusSearchType, 0);
    auto sections = transport().ResultSections();
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].title, c.title);
    EXPECT_EQ(texts(sections[0]), c.names);
    if (c.recorded >= 0) {
      EXPECT_EQ(lastSearches(), (std::vector<std::pair<int, std::string>>{{c.recorded, c.text}}));
      EXPECT_TRUE(alerts.empty());
      EXPECT_EQ(transportScreen.windowState, 2);
    } else {
      EXPECT_TRUE(lastSearches().empty());
      EXPECT_EQ(alerts, std::vector<std::string>{"Ничего не найдено."});
      EXPECT_EQ(transportScreen.windowState, 1);
    }
  }
  // A narrower text leaves one stop, whose position and uuid must come through from the stop data.
  transport().ShowSearchBusStop("остановка b", 0);
  ASSERT_EQ(transport().SearchDoneList.size(), 1u);
  EXPECT_EQ(transport().SearchDoneList[0]->x, 1200.0f);
  EXPECT_EQ(transport().SearchDoneList[0]->uuid, 1002);
}

TEST_F(TransportControllerTest, ARoutesTwoDirectionsAndTheRoutesThroughAStop) {
  SearchItem route;
  route.Name = "7";
  transport().CurrentSearchItem = std::make_shared<SearchItem>(route);
  // FrontDirectionCount 3 splits SearchDoneList: items 0 to 2 are the forward direction and item 3
  // starts the reverse one, which is why the reverse section's first row points at
  // SearchDoneList[3].
  transport().LoadRoute(route);
  EXPECT_TRUE(transport().LastSearchByRouteNum);
  EXPECT_EQ(transport().FrontDirectionCount, 3);
  auto sections = transport().ResultSections();
  ASSERT_EQ(sections.size(), 3u);
  EXPECT_EQ(sections[0].title, "Информация");
  EXPECT_EQ(texts(sections[0]), (std::vector<std::string>{"маршрут № 7", "начальная: Остановка a", "конечная: Остановка c"}));
  EXPECT_EQ(texts(sections[1]), (std::vector<std::string>{"Остановка a", "Остановка b", "Остановка c"}));
  EXPECT_EQ(texts(sections[2]), (std::vector<std::string>{"Остановка c", "Остановка b", "Остановка a"}));
  EXPECT_TRUE(sections[1].rows[0].detail);
  EXPECT_EQ(sections[2].rows[0].item, transport().SearchDoneList[3]);

  // A first direction without stops: the last row names nothing rather than a stop before the list.
  transport().FrontDirectionCount = 0;
  // With the split at 0, all six stops fall into the second direction's section and the info row
  // for the last stop is empty.
  sections = transport().ResultSections();
  EXPECT_EQ(sections[0].rows[2].text, "");
  EXPECT_EQ(sections[2].rows.size(), 6u);

  SearchItem stop;
  stop.idnum = Value(2);
  stop.Name = "Остановка b";
  // Loading a stop by id 2 replaces the list with the routes through it; FrontDirectionCount -1
  // marks a list that is not a route view.
  transport().LoadBusStop(stop);
  EXPECT_EQ(transport().FrontDirectionCount, -1);
  sections = transport().ResultSections();
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].title, "Проходящий транспорт:");
  EXPECT_EQ(texts(sections[0]), (std::vector<std::string>{"7", "9"}));
  for (const auto& i : transport().SearchDoneList) EXPECT_EQ(i->Type, "route");
}

TEST_F(TransportControllerTest, ThePlannerLoadsOnceACityAfterTheSpinner) {
  auto& t = transport();
  // The spinner appears at once, but the load itself waits: it has not run after 0.29 s and has
  // run after 0.31 s.
  t.SelectBusSearchType(1);
  EXPECT_TRUE(transportScreen.waiting);
  EXPECT_EQ(transportScreen.waitMessage, "Пожалуйста подождите, загрузка...");
  // Selecting again while the load is pending must not queue a second load, as loads staying at 1
  // shows.
  t.SelectBusSearchType(1);  // chosen twice before the load ran
  platform::RunLoop::main().advance(0.29);
  EXPECT_FALSE(t.pathFinding->IsLoaded());
  platform::RunLoop::main().advance(0.02);
  EXPECT_TRUE(t.pathFinding->IsLoaded());
  EXPECT_EQ(transportScreen.loads, 1);
  EXPECT_FALSE(transportScreen.waiting);
  // Once loaded, switching away and back shows the planner without the spinner and without
  // reloading.
  t.SelectBusSearchType(0);
  t.SelectBusSearchType(1);
  EXPECT_FALSE(transportScreen.waiting) << "loaded: shown at once";
  platform::RunLoop::main().advance(1);
  EXPECT_EQ(transportScreen.loads, 1);

  // A city change unloads the planner, so the next selection must load again.
  selectCity(2);
  EXPECT_FALSE(t.pathFinding->IsLoaded());
  t.SelectBusSearchType(1);
  EXPECT_TRUE(transportScreen.waiting) << "a new city loads again";
  // Changing the city again before the load ran: the load is dropped with the city.
  selectCity(1);
  platform::RunLoop::main().advance(1);
  EXPECT_EQ(transportScreen.loads, 1);
  EXPECT_FALSE(t.pathFinding->IsLoaded());
}

TEST_F(TransportControllerTest, PointEntry) {
  auto& t = transport();
  struct Case {
    const char* text;
    std::string shown;
    int candidates;
    // -2 marks the case that opens a candidate list instead of setting a point.
    int type;  // of the point; -1 none
  } cases[] = {
      {"Текущее место", "Текущее местоположение", 0, CheckPointItem::kCurrentPosition},
      {"МЕСТО", "Текущее местоположение", 0, CheckPointItem::kCurrentPosition},
      {"остановка c", "Остановка: Остановка c", 0, CheckPointItem::kStop},
      {"ленина", "", 2, -2},
      {"нигде", "", 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    alerts.clear();
    transportScreen.candidates = false;
    t.SecondPointItem.reset();
    // The field is set to a dummy text so each case shows what EnterPoint writes into it.
    transportScreen.pointTexts[1] = "x";
    t.EnterPoint(1, c.text);
    if (c.type == -2) {
      EXPECT_TRUE(transportScreen.candidates);
      ASSERT_EQ(t.CheckPointArray.size(), 2u);
      EXPECT_EQ(t.CheckPointArray[0]->type, CheckPointItem::kStop) << "the stop first";
      EXPECT_EQ(t.CheckPointArray[1]->type, CheckPointItem::kHouse);
      EXPECT_EQ(t.CheckPointArray[1]->guid, 5000);
      continue;
    }
    EXPECT_EQ(transportScreen.pointTexts[1], c.shown);
    if (c.type == -1) {
      EXPECT_EQ(t.SecondPointItem, nullptr);
      EXPECT_EQ(alerts, std::vector<std::string>{"Пункт не найден"});
    } else {
      ASSERT_TRUE(t.SecondPointItem);
      EXPECT_EQ(t.SecondPointItem->type, c.type);
    }
  }

  t.EnterPoint(1, "ленина");
  // Index 1 picks the house, the second candidate; the later ChoosePoint(0) finds no list open and
  // changes nothing.
  t.ChoosePoint(1);
  EXPECT_EQ(transportScreen.pointTexts[1], "Адрес: улица Ленина 9");
  EXPECT_FALSE(transportScreen.candidates);
  EXPECT_EQ(t.SecondPointItem->type, CheckPointItem::kHouse);
  t.ChoosePoint(0);
  EXPECT_EQ(t.SecondPointItem->type, CheckPointItem::kHouse) << "no choice open any more";

  // Cancelling the list for a current-position point leaves the field empty.
  t.EnterPoint(0, "ленина");
  // Cancelling keeps the current-position item as the start but leaves its field text empty.
  t.CancelPointChoice();
  EXPECT_EQ(transportScreen.pointTexts[0], "");
  EXPECT_EQ(t.FirstPointItem->type, CheckPointItem::kCurrentPosition);

  // The swap exchanges both the items and their field texts.
  t.SwapPoints();
  EXPECT_EQ(t.FirstPointItem->type, CheckPointItem::kHouse);
  EXPECT_EQ(transportScreen.pointTexts[0], "Адрес: улица Ленина 9");
  EXPECT_EQ(transportScreen.pointTexts[1], "Текущее местоположение");
}

TEST_F(TransportControllerTest, ThePathSearchsAlerts) {
  auto& t = transport();
  auto house = std::make_shared<CheckPointItem>();
  house->type = CheckPointItem::kHouse;
  house->guid = 5000;
  // A copy of the house with an unknown guid, expected to give the point-not-found alert.
  auto noHouse = std::make_shared<CheckPointItem>(*house);
  noHouse->guid = 77;
  auto here = std::make_shared<CheckPointItem>();
  here->type = CheckPointItem::kCurrentPosition;
  struct Case {
    CheckPointItemPtr first, second;
    const char* alert;
  } cases[] = {
      {nullptr, house, "Начало пути не выбрано"},
      {house, nullptr, "Конец пути не выбран"},
      {house, stopPoint("b", 1800, 100), "Начало и конец пути совпадают"},
      {here, house, "К сожалению не удалось определить ваше местоположение"},
      {noHouse, house, "Пункт не найден"},
  };
  for (const auto& c : cases) {
    alerts.clear();
    t.FirstPointItem = c.first;
    t.SecondPointItem = c.second;
    // Every case must stop at its alert before a search is scheduled, so the spinner never shows.
    t.FindPath(true);
    EXPECT_EQ(alerts, std::vector<std::string>{c.alert});
    EXPECT_FALSE(transportScreen.waiting) << c.alert << ": no search";
  }
}

TEST_F(TransportControllerTest, CarAndTransitRows) {
  loadPlanner();
  auto& t = transport();
  // Stops a and c are 2400 map units apart, which the car rows show as 2.40 km.
  t.FirstPointItem = stopPoint("a", 0, 100);
  t.SecondPointItem = stopPoint("c", 2400, 100);
  t.FindPath(true);
  EXPECT_TRUE(transportScreen.waiting);
  EXPECT_EQ(transportScreen.waitMessage, "Пожалуйста подождите, поиск...");
  // The repeated call must not start a second search while the first one is pending.
  t.FindPath(true);  // one search at a time
  platform::RunLoop::main().advance(TransportController::kPathSearchDelay);
  EXPECT_FALSE(transportScreen.waiting);
  EXPECT_EQ(transportScreen.windowState, 2);
  auto sections = t.ResultSections();
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(texts(sections[0]), (std::vector<std::string>{"Длина пути: 2.40 км", "Перейти на карту"}));
  EXPECT_TRUE(alerts.empty());

  // FindPath(false) gives the transit rows: a map row, then each leg's kind and length, its routes
  // and its end stops.
  t.FindPath(false);
  platform::RunLoop::main().advance(TransportController::kPathSearchDelay);
  sections = t.ResultSections();
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(sections[0].title, "Вариант пути");
  EXPECT_EQ(texts(sections[0]), (std::vector<std::string>{"Показать на карте", "1) Автобус: 2.40 км", "Маршруты: 7",
                                                          "от: Остановка a", "до: Остановка c"}));
  EXPECT_TRUE(sections[0].rows[1].grey);

  // A walk of 800 map units reads 0.80 km, whatever its cost in seconds.
  t.SecondPointItem = stopPoint("near", 800, 100);
  // The end at 800 is close enough that the single itinerary is one walk, shown by its length in
  // km.
  t.FindPath(false);
  platform::RunLoop::main().advance(TransportController::kPathSearchDelay);
  sections = t.ResultSections();
  ASSERT_EQ(sections.size(), 1u);
  EXPECT_EQ(texts(sections[0]), (std::vector<std::string>{"Показать на карте", "1) Пешком: 0.80 км"}));

  // Results exist only while the map shows a path, so unselecting it empties the sections.
  gMapView->UnselectPath();
  EXPECT_TRUE(t.ResultSections().empty()) << "nothing while the map shows no path";
}

TEST_F(TransportControllerTest, ASearchPendingAcrossACityChangeIsDropped) {
  loadPlanner();
  auto& t = transport();
  t.FirstPointItem = stopPoint("a", 0, 100);
  t.SecondPointItem = stopPoint("c", 2400, 100);
  // The city change comes before kPathSearchDelay has passed, so the pending search must be
  // dropped: no alert, no path on the map and an empty path array.
  t.FindPath(false);
  selectCity(2);
  EXPECT_FALSE(transportScreen.waiting) << "the controls are back";
  platform::RunLoop::main().advance(1);
  EXPECT_TRUE(alerts.empty());
  EXPECT_TRUE(gMapView->paths.empty());
  EXPECT_EQ(t.pathFinding->path_count, 0);
}

// A swap while the end is empty leaves no start; the city change puts the current position back
// in the start, as its field then reads, so planning does not say the start is missing.
TEST_F(TransportControllerTest, ACityChangeAfterASwapWithNoEndStartsAtTheCurrentPosition) {
  loadPlanner();
  auto& t = transport();
  t.FirstPointItem = stopPoint("a", 0, 100);
  t.SecondPointItem.reset();
  // Swapping with an empty end moves the empty end into the start, leaving no start item.
  t.SwapPoints();
  ASSERT_EQ(t.FirstPointItem, nullptr);
  selectCity(2);
  ASSERT_TRUE(t.FirstPointItem);
  EXPECT_EQ(t.FirstPointItem->type, CheckPointItem::kCurrentPosition);
  EXPECT_EQ(t.PointText(t.FirstPointItem), "Текущее местоположение");
  EXPECT_EQ(t.SecondPointItem, nullptr);
  alerts.clear();
  // Only the end may be reported missing, because the city change restored the start.
  t.FindPath(false);
  EXPECT_EQ(alerts, std::vector<std::string>{"Конец пути не выбран"}) << "the start is there; the end is what is missing";
}

TEST_F(TransportControllerTest, ChoosingResultRows) {
  auto& t = transport();
  t.ShowSearchBusStop("остановка b", 0);
  bookmarks().mLast.clear();
  // Choosing a stop row sets windowState 3 and makes that stop the map's current address.
  t.SelectResultRow(0, 0);
  EXPECT_EQ(transportScreen.windowState, 3);
  ASSERT_TRUE(gMapController->CurrentAddress);
  EXPECT_EQ(gMapController->CurrentAddress->Name, "Остановка b");
  ASSERT_EQ(bookmarks().mLast.size(), 1u) << "a stop chosen from a list is recorded";
  BookmarkPtr chosen = bookmarks().mLast.begin()->second;
  EXPECT_EQ(chosen->Type, Bookmark::kStop);
  // The bookmark holds the stop's id, name, type, uuid, a zero and its coordinates, in that order.
  EXPECT_EQ(chosen->Parameters, (Value::Array{Value(2), Value("Остановка b"), Value("bus"), Value(1002), Value(0),
                                              Value(1200), Value(100)}));

  // Its replay shows the stop over the phone's transport panel.
  transportScreen.windowState = -1;
  gMapController->CurrentAddress.reset();
  // Replaying the bookmark must restore the same stop on the map from its stored coordinates.
  bookmarks().TryOpenBookmark(chosen);
  EXPECT_EQ(transportScreen.windowState, 3);
  ASSERT_TRUE(gMapController->CurrentAddress);
  EXPECT_EQ(gMapController->CurrentAddress->x, 1200.0f);

  // The detail button of a route lists its stops; in that list a stop's lists its routes.
  t.ShowSearchBusStop("7", 1);
  // The detail of the route row loads the route view, with three stops in the forward direction.
  t.ResultRowDetail(0, 0);
  EXPECT_TRUE(t.LastSearchByRouteNum);
  EXPECT_EQ(t.FrontDirectionCount, 3);
  bookmarks().mLast.clear();
  t.SelectResultRow(0, 0);
  EXPECT_EQ(gMapController->CurrentAddress->Type, "route") << "the route's own row shows the route";
  // Row 1 of section 1 is the second stop of the forward direction, and choosing it from the route
  // view records no bookmark.
  t.SelectResultRow(1, 1);
  EXPECT_EQ(gMapController->CurrentAddress->Name, "Остановка b");
  EXPECT_TRUE(bookmarks().mLast.empty()) << "a stop of the route view is not recorded";
  // The detail of a stop row replaces the route view with the two routes passing through that
  // stop.
  t.ResultRowDetail(1, 1);
  EXPECT_EQ(t.FrontDirectionCount, -1);
  EXPECT_EQ(t.SearchDoneList.size(), 2u);
  // Row and section indices outside the sections are ignored, so the list keeps its two routes.
  t.SelectResultRow(5, 0);  // outside the list: nothing
  t.ResultRowDetail(0, 9);
  EXPECT_EQ(t.SearchDoneList.size(), 2u);
}
