// What the person does while another process holds the city file past a statement's wait: each
// flow leaves what the screens show as it was and says that the file is being written, never
// "nothing found", an empty list or a shorter one; once the writer is done the same action finds.
// The writer is a second process with its own connection (BEGIN EXCLUSIVE and a change).
//
//     A-----------B-----------C        one street; route 7 runs a-b-c and back, route 9 a-b
//     a           b           c        21 cafés at улица Ленина 9, and the pharmacy's card

#include <gtest/gtest.h>

#include <functional>

#include "DirectoryFixture.h"
#include "map/CameraController.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "map/RecordingScreens.h"
#include "search/Bookmark.h"
#include "support/CityWriter.h"

using platform::Value;

namespace {

const std::string kBeingWritten =
    "Файл города сейчас записывает другая программа. Попробуйте ещё раз, когда она закончит.";
constexpr int kCafes = 21;
constexpr int kCafeRubric = 1;

void fillCity(SQDB& db, int city) {
  directory::fillFirm(db, city);
  directory::insert(db, "db_vchars_tsv", {"Аптека Здоровье", "branch", directory::kFirm});
  directory::insert(db, "db_rub", {kCafeRubric, "Кафе", Value()});
  directory::insert(db, "db_rub", {2, "Кофейни", kCafeRubric});
  for (int k = 1; k <= kCafes; ++k)
    directory::addFirm(db, 100 + k, "Кафе " + std::to_string(k), 1, kCafeRubric, directory::kLenina9);
  directory::addLine(db);
  directory::insert(db, "HouseInfo", {5000, 1800.0, 100.0});
  directory::insert(db, "Cameras", {1, "Камера на Ленина", 1200.0, 100.0});
}

SearchItemPtr item(const char* type, Value id, const char* name, int uuid = 0, int goid = 0) {
  auto i = std::make_shared<SearchItem>();
  i->Type = type;
  i->idnum = id;
  i->Name = name;
  i->uuid = uuid;
  i->goid = goid;
  return i;
}

BookmarkPtr bookmark(int type, const std::string& name, Value::Array parameters = {}) {
  auto b = std::make_shared<Bookmark>();
  b->Type = type;
  b->Name = name;
  b->Parameters = std::move(parameters);
  b->CityId = 1;
  return b;
}

}  // namespace

class LockedCityFlowsTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    openCity(fillCity);
  }

  // What every screen of the flows shows and what they were told, in one line.
  std::string world() {
    auto names = [](const std::vector<SearchItemPtr>& list) {
      std::string out;
      for (const auto& i : list) out += i->Name + ",";
      return out;
    };
    const SearchController& s = search();
    const TransportController& t = *gTransportController;
    const MapController& m = *gMapController;
    std::string out = "results " + names(s.SearchDoneList) + (s.NextPageAvalible ? " more" : "") + " page " +
                      std::to_string(s.CurrentPage) + " rubric " + std::to_string(s.ThemeNum) + " address " +
                      std::to_string(s.AddressNum) + "; tree " + std::to_string(s.RubricArray.size());
    out += "; card " + (s.CurrentSearchItem ? s.CurrentSearchItem->Name : "") + " " +
           std::to_string(s.AddressArray.size());
    out += "; transport " + names(t.SearchDoneList) + " front " + std::to_string(t.FrontDirectionCount) + " mode " +
           std::to_string(t.BusSearchType) + (t.pathFinding->IsLoaded() ? " loaded" : "") + " state " +
           std::to_string(transportScreen.windowState) + " end " +
           TransportController::PointText(t.SecondPointItem);
    out += "; addresses " + names(m.AdressArray) + " shown " + (m.CurrentAddress ? m.CurrentAddress->Name : "") +
           " lines " + std::to_string(gMapView->routes.size()) + " level " + std::to_string(gMapView->zoom);
    out += "; last ";
    for (const auto& [key, b] : bookmarks().mLast) out += std::to_string(b->Index) + ":" + b->Name + ",";
    out += "; calls " + std::to_string(searchScreen.calls.size()) + " " + std::to_string(transportScreen.calls.size()) +
           " " + std::to_string(mapScreens.calls.size()) + " fields " + searchScreen.what + "|" + searchScreen.where +
           "|" + transportScreen.searchText + "|" + transportScreen.pointTexts[1];
    return out;
  }

  struct Flow {
    const char* name;
    std::function<void()> before;  // what the screens show when the person acts, made with the file free
    std::function<void()> act;
    std::string found;  // in world() once the writer is done and the person acts again
  };

  void check(const Flow& f) {
    SCOPED_TRACE(f.name);
    platform::AlertView::resetAll();
    f.before();
    alerts.clear();
    const std::string shown = world();
    {
      testsupport::CityWriter writer = hold();
      ASSERT_TRUE(writer.started());
      f.act();
      EXPECT_EQ(alerts, std::vector<std::string>{kBeingWritten});
      EXPECT_EQ(world(), shown);
      EXPECT_FALSE(searchScreen.nextPageSpinner || searchScreen.rubricSpinner || transportScreen.waiting)
          << "a spinner left turning";
      EXPECT_TRUE(writer.finish());
    }
    platform::AlertView::resetAll();
    alerts.clear();
    f.act();
    EXPECT_NE(world().find(f.found), std::string::npos) << world();
    EXPECT_TRUE(alerts.empty()) << alerts.front();
  }

  void advance(double seconds) { platform::RunLoop::main().advance(seconds); }
  // The second process, holding the city file with a change of its own until finish().
  testsupport::CityWriter hold() {
    return testsupport::CityWriter(docs.file("city1.db3"),
                                   "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');");
  }

  mapview::RecordingScreens mapScreens;
};

TEST_F(LockedCityFlowsTest, TheDirectoryKeepsWhatItShowed) {
  auto& s = search();
  const auto pharmacy = [&] { s.ShowSearchWhatWhere("аптека", ""); };
  const Flow flows[] = {
      {"what/where search", pharmacy, [&] { s.ShowSearchWhatWhere("кафе", ""); }, "results Кафе 1,"},
      {"what/where search with a where", pharmacy, [&] { s.ShowSearchWhatWhere("кафе", "ленина 9"); },
       "results Кафе 1,"},
      {"next page", [&] { s.ShowSearchWhatWhere("кафе", ""); },
       [&] {
         s.GoToNextPage();
         advance(SearchController::kNextPageDelay);
       },
       "Кафе 9, page 2"},
      {"firms of a rubric", pharmacy, [&] { s.ShowSearchRub(kCafeRubric); }, "results Кафе 1,"},
      {"firms at an address", pharmacy,
       [&] { s.ShowSearchForAddress(*item("house", Value(directory::kLenina9), "улица Ленина 9", 5000)); },
       "results Аптека Здоровье,Кафе 1,"},
      {"firm card", [&] { s.ShowInformation(item("f", Value(101), "Кафе 1"), false, 1, false); },
       [&] { s.ShowInformation(item("f", Value(directory::kFirm), "Аптека Здоровье"), false, 1, false); },
       "card Аптека Здоровье 3"},
      {"a rubric among the results", pharmacy,
       [&] { s.ShowInformation(item("r", Value(kCafeRubric), "Рубрика: Кафе"), false, 1, false); },
       "results Кафе 1,"},
      {"a search replayed", pharmacy, [&] { bookmarks().TryOpenBookmark(bookmark(Bookmark::kWhat, "кафе")); },
       "results Кафе 1,"},
      {"a card replayed", pharmacy,
       [&] {
         bookmarks().TryOpenBookmark(bookmark(Bookmark::kFirmCard, "Кафе 2",
                                              {Value(102), Value("Кафе 2"), Value("f"), Value(0), Value(0)}));
       },
       "card Кафе 2 1"},
  };
  for (const auto& f : flows) check(f);
}

// The tree is read once per city, 0.3 s after its list opens: a tree read in part would stand for
// the whole one, so a refused read leaves none, and the next opening of the list reads it again.
TEST_F(LockedCityFlowsTest, ARubricTreeThatWasRefusedIsReadAtTheNextShowing) {
  auto& s = search();
  s.ShowRubrics();
  {
    testsupport::CityWriter writer = hold();
    ASSERT_TRUE(writer.started());
    advance(SearchController::kRubricLoadDelay);
    EXPECT_EQ(alerts, std::vector<std::string>{kBeingWritten});
    EXPECT_TRUE(s.RubricArray.empty());
    EXPECT_FALSE(searchScreen.rubricSpinner);
    EXPECT_TRUE(writer.finish());
  }
  alerts.clear();
  s.ShowRubrics();
  advance(SearchController::kRubricLoadDelay);
  ASSERT_EQ(s.RubricArray.size(), 2u);
  EXPECT_EQ(s.RubricArray[1]->Name, "Кафе");
  ASSERT_TRUE(s.RubricArray[1]->Subrubrics);
  EXPECT_EQ(s.RubricArray[1]->Subrubrics->size(), 1u);
  EXPECT_TRUE(alerts.empty());
}

TEST_F(LockedCityFlowsTest, TransportAndTheMapKeepWhatTheyShowed) {
  auto& t = *gTransportController;
  auto& m = *gMapController;
  const auto stops = [&] { t.ShowSearchBusStop("остановка", 0); };
  const SearchItemPtr route = item("route", Value(11), "7");
  const SearchItemPtr house = item("house", Value(directory::kLenina9), "улица Ленина 9", 5000, 7000);
  const Flow flows[] = {
      {"stops by name", [&] { t.ShowSearchBusStop("7", 1); }, [&] { t.ShowSearchBusStop("остановка", 0); },
       "transport Остановка a,Остановка b,Остановка c,"},
      {"routes by number", stops, [&] { t.ShowSearchBusStop("7", 1); }, "transport 7,"},
      {"a route's stops", stops, [&] { t.LoadRoute(*route); }, "front 3"},
      {"the routes through a stop", [&] { t.ShowSearchBusStop("7", 1); },
       [&] { t.LoadBusStop(*item("bus", Value(2), "Остановка b")); }, "transport 7,9,"},
      {"a route on the map", [&] { m.ShowAddress(house); }, [&] { m.ShowAddress(route); }, "shown 7 lines 2"},
      {"a route's own row",
       [&] {
         m.ShowAddress(house);
         t.CurrentSearchItem = route;
         t.LoadRoute(*route);
       },
       [&] { t.SelectResultRow(0, 0); }, "state 3 end"},
      {"a house on the map", [&] { m.ShowAddress(route); }, [&] { m.ShowAddress(house); },
       "shown улица Ленина 9 lines 0"},
      {"the map's address search", [&] { m.ShowAddress(route); }, [&] { m.ShowAdressSearch("ленина"); },
       "addresses улица Ленина 9,улица Ленина 11,"},
      {"an address replayed", [&] { m.ShowAddress(route); },
       [&] {
         bookmarks().TryOpenBookmark(bookmark(
             Bookmark::kAddress, "улица Ленина 9",
             {Value(directory::kLenina9), Value("улица Ленина 9"), Value("house"), Value(5000), Value(7000)}));
       },
       "shown улица Ленина 9"},
      {"a stop search replayed", [&] { t.ShowSearchBusStop("7", 1); },
       [&] { bookmarks().TryOpenBookmark(bookmark(Bookmark::kStopName, "остановка")); }, "transport Остановка a,"},
      {"a point typed", [&] { t.SecondPointItem.reset(); }, [&] { t.EnterPoint(1, "остановка c"); },
       "end Остановка: Остановка c"},
  };
  for (const auto& f : flows) check(f);
}

// The cameras are read once per city, when they are first turned on: a list the lock kept from being
// read is no "no cameras" kept for good; they stay off, and the next ask finds them.
TEST_F(LockedCityFlowsTest, CamerasTheLockKeptFromBeingReadStayOffAndAreReadAtTheNextAsk) {
  CameraController& cameras = *gCameraController;
  {
    testsupport::CityWriter writer = hold();
    ASSERT_TRUE(writer.started());
    cameras.SetDrawCameras(true);
    EXPECT_EQ(alerts, std::vector<std::string>{kBeingWritten});
    EXPECT_FALSE(cameras.CanDrawCameras);
    EXPECT_FALSE(cameras.CameraArray);
    EXPECT_TRUE(writer.finish());
  }
  alerts.clear();
  cameras.SetDrawCameras(true);
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_TRUE(cameras.CanDrawCameras);
  ASSERT_TRUE(cameras.CameraArray);
  ASSERT_EQ(cameras.CameraArray->size(), 1u);
  EXPECT_EQ(cameras.CameraArray->front()->name, "Камера на Ленина");
}

// The planner's graphs are read once per city: a load another process's lock refused keeps nothing
// (a part would pass for the whole for good), and the path search that follows reads them again
// rather than find no path in an empty graph.
TEST_F(LockedCityFlowsTest, APlannerLoadThatWasRefusedIsReadAgainByThePathSearch) {
  auto& t = *gTransportController;
  auto stop = [](const char* name, float x) {
    auto p = std::make_shared<CheckPointItem>();
    p->type = CheckPointItem::kStop;
    p->Name = name;
    p->x = x;
    p->y = 100;
    return p;
  };
  t.SelectBusSearchType(1);
  {
    testsupport::CityWriter writer = hold();
    ASSERT_TRUE(writer.started());
    advance(TransportController::kPlannerLoadDelay);
    EXPECT_EQ(alerts, std::vector<std::string>{kBeingWritten});
    EXPECT_FALSE(t.pathFinding->IsLoaded());
    EXPECT_FALSE(transportScreen.waiting) << "the planner's controls stay waiting";

    // Still held at the search: the person hears the same, not "Путь не найден".
    alerts.clear();
    t.FirstPointItem = stop("a", 0);
    t.SecondPointItem = stop("c", 2400);
    t.FindPath(true);
    advance(TransportController::kPathSearchDelay);
    EXPECT_EQ(alerts, std::vector<std::string>{kBeingWritten});
    EXPECT_FALSE(transportScreen.waiting);
    EXPECT_TRUE(gMapView->paths.empty());
    EXPECT_TRUE(writer.finish());
  }
  alerts.clear();
  t.FindPath(true);
  advance(TransportController::kPathSearchDelay);
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_TRUE(t.pathFinding->IsLoaded());
  EXPECT_FALSE(gMapView->paths.empty());
  ASSERT_EQ(t.ResultSections().size(), 1u);
  EXPECT_EQ(t.ResultSections()[0].rows[0].text, "Длина пути: 2.40 км");

  // By public transport the planner finds its itineraries in memory, but their rows name the stops and
  // routes from the file: a hold there leaves the road path shown, with its rows, and says why.
  const auto rows = [&] {
    std::string out;
    for (const auto& s : t.ResultSections())
      for (const auto& r : s.rows) out += r.text + "\n";
    return out;
  };
  const std::string byRoad = rows();
  const size_t pathsShown = gMapView->paths.size();
  {
    alerts.clear();
    testsupport::CityWriter writer = hold();
    ASSERT_TRUE(writer.started());
    t.FindPath(false);
    advance(TransportController::kPathSearchDelay);
    EXPECT_EQ(alerts, std::vector<std::string>{kBeingWritten});
    EXPECT_EQ(rows(), byRoad);
    EXPECT_EQ(gMapView->paths.size(), pathsShown);
    EXPECT_FALSE(transportScreen.waiting);
    EXPECT_TRUE(writer.finish());
  }
  alerts.clear();
  t.FindPath(false);
  advance(TransportController::kPathSearchDelay);
  EXPECT_TRUE(alerts.empty()) << alerts.front();
  EXPECT_NE(rows().find("Маршруты: 7"), std::string::npos) << rows();
  EXPECT_EQ(rows().find("error!"), std::string::npos) << rows();

  // A house as a point: its place is read at the search, and a refusal there is no "Пункт не найден".
  auto houseAt = std::make_shared<CheckPointItem>();
  houseAt->type = CheckPointItem::kHouse;
  houseAt->guid = 5000;
  t.SecondPointItem = houseAt;
  alerts.clear();
  testsupport::CityWriter writer = hold();
  ASSERT_TRUE(writer.started());
  t.FindPath(true);
  EXPECT_EQ(alerts, std::vector<std::string>{kBeingWritten});
  EXPECT_FALSE(transportScreen.waiting) << "no search was started";
}
