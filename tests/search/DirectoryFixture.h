#pragma once
// The directory flows on a whole application: a small city made by citykit in a temporary Documents
// folder, the run loop on its virtual clock, and recording screens for search and bookmarks.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "citykit/AsciiNetwork.h"
#include "core/AppFixture.h"
#include "search/BookmarkController.h"
#include "search/BookmarksScreen.h"
#include "search/SearchController.h"
#include "search/SearchScreen.h"
#include "platform/ui/Alert.h"
#include "transport/TransportController.h"
#include "transport/TransportScreen.h"

// Remembers every call as a line and keeps the three field texts.
struct RecordingSearchScreen : SearchScreen {
  std::string what, where, rubric;
  std::vector<std::string> calls;
  bool nextPageSpinner = false;
  bool rubricSpinner = false;

  std::string whatText() const override { return what; }
  std::string whereText() const override { return where; }
  std::string rubricText() const override { return rubric; }
  void setWhatText(const std::string& t) override { what = t; calls.push_back("what=" + t); }
  void setWhereText(const std::string& t) override { where = t; calls.push_back("where=" + t); }
  void resignWhatKeyboard() override { calls.push_back("resign what"); }
  void resignWhereKeyboard() override { calls.push_back("resign where"); }
  void showSearchView() override { calls.push_back("show search"); }
  void showSearchPanel() override { calls.push_back("show panel"); }
  void showRubricsView() override { calls.push_back("show rubrics"); }
  void reloadSearchTable() override { calls.push_back("reload results"); }
  void scrollSearchTableToTop() override { calls.push_back("scroll top"); }
  void resetSearchTableOffset() override { calls.push_back("offset 0"); }
  void reloadRubricTable() override { calls.push_back("reload rubrics"); }
  void setNextPageIndicator(bool on) override { nextPageSpinner = on; }
  void setRubricIndicator(bool on) override { rubricSpinner = on; }
  void showFirmCard(const std::string& name, bool slide) override {
    calls.push_back("card " + name + (slide ? " slide" : ""));
  }
  void setFirmRubrics(const std::string& rubrics) override { calls.push_back("rubrics " + rubrics); }
  void reloadInformationTable() override { calls.push_back("reload card"); }

  size_t count(const std::string& call) const {
    size_t n = 0;
    for (const auto& c : calls) n += c == call;
    return n;
  }
};

struct RecordingBookmarksScreen : BookmarksScreen {
  int reloads = 0;
  // Cells handed back for reuse, by identifier.
  std::map<std::string, std::vector<BookmarkCellPtr>> queue;
  void reloadBookmarksTable() override { ++reloads; }
  BookmarkCellPtr dequeueReusableCell(const std::string& id) override {
    auto& q = queue[id];
    if (q.empty()) return nullptr;
    BookmarkCellPtr c = q.back();
    q.pop_back();
    return c;
  }
};

struct RecordingTransportScreen : TransportScreen {
  std::vector<std::string> calls;
  std::string searchText, pointTexts[2];
  int searchKind = -1, windowState = -1, mode = -1, loads = 0;
  bool waiting = false, candidates = false;
  std::string waitMessage, doneTitle;
  void showTransportPanel() override { calls.push_back("panel"); }
  void selectTransportSegment() override { calls.push_back("segment"); }
  void setSearchKind(int k) override { searchKind = k; }
  void setSearchText(const std::string& t) override { searchText = t; }
  void resignSearchKeyboard() override { calls.push_back("resign"); }
  void setWindowState(int s) override { windowState = s; }
  void setDoneButtonTitle(const std::string& t) override { doneTitle = t; }
  void showMode(int t) override { mode = t; }
  void setPlannerControlsWaiting(bool w, const std::string& m) override {
    waiting = w;
    waitMessage = m;
  }
  void LoadPathfinding() override {
    ++loads;
    waiting = false;
  }
  void reloadResultTable() override { calls.push_back("reload"); }
  void setPointText(int field, const std::string& t) override { pointTexts[field] = t; }
  void showPointCandidates(bool shown) override { candidates = shown; }
};

namespace directory {

inline void insert(SQDB& db, const std::string& table, const SQParams& values) {
  std::string sql = "INSERT INTO " + table + " VALUES (";
  for (size_t i = 0; i < values.size(); ++i) sql += i ? ",?" : "?";
  ASSERT_TRUE(db.executeQuery(sql + ")", values)) << table;
}

// A firm with one office (id = firm id + 10000) at `address` (0: none), in `rubric` (0: none),
// found by the words of its name.
inline void addFirm(SQDB& db, int id, const std::string& name, int priority, int rubric, int address) {
  insert(db, "db_branch", {id, name, priority});
  insert(db, "db_office", {id + 10000, id, address ? Value(address) : Value(), 1});
  if (rubric) insert(db, "dbl_office", {rubric, id + 10000, 1});
  insert(db, "db_vchars_tsv", {name, "branch", id});
}

// One street with a stop at each end and one between, drawn as text; route 7 runs a-b-c and back,
// route 9 a-b:
//     A-----------B-----------C
//     a           b           c
inline void addLine(SQDB& db) {
  citykit::AsciiNetwork net(
      "A-----------B-----------C\n"
      "a           b           c\n");
  auto route = [&](int id, const char* name, const char* stops, int direction) {
    citykit::AsciiRoute r;
    r.id = id;
    r.name = name;
    r.stops = stops;
    r.direction = direction;
    net.routes.push_back(r);
  };
  route(11, "7", "abc", 0);
  route(12, "7", "cba", 1);
  route(13, "9", "ab", 0);
  ASSERT_TRUE(net.write(db));
}

// Address 1000, "улица Ленина 9", found as a where text.
constexpr int kLenina9 = 1000;
inline void addAddress(SQDB& db) {
  insert(db, "map_street", {10, "улица Ленина"});
  insert(db, "map_house_type", {1, "д."});
  insert(db, "map_house", {100, "9"});
  insert(db, "map_adress", {kLenina9, 10, 1, 1, 0, 0});
  insert(db, "map_building", {kLenina9, 100, 1});
  insert(db, "map_guids", {kLenina9, 5000, 7000});
  insert(db, "db_vchars_adr", {1, "улица Ленина 9", "adress", kLenina9, 1});
}

// The pharmacy firm of the card tests.
constexpr int kFirm = 1;

//  office 11 at Ленина 9: two phones, a fax, hours       -> "УЛИЦА ЛЕНИНА Д. 9"
//  office 12 without an address: one phone                -> "-"
//  office 13 without an address: only e-mails and sites   -> no entry
//  office 14 at Ленина 11, a house without a map id (0)   -> "УЛИЦА ЛЕНИНА Д. 11", a phone without digits
inline void fillFirm(SQDB& db, int) {
  using directory::insert;
  directory::addAddress(db);
  insert(db, "map_house", {101, "11"});
  insert(db, "map_adress", {1001, 10, 1, 1, 0, 0});
  insert(db, "map_building", {1001, 101, 1});
  insert(db, "map_guids", {1001, 0, 0});
  insert(db, "db_vchars_adr", {2, "улица Ленина 11", "adress", 1001, 1});
  insert(db, "db_rub", {5, "Аптеки", Value()});
  insert(db, "db_branch", {kFirm, "Аптека Здоровье", 1});
  insert(db, "db_office", {11, kFirm, directory::kLenina9, 1});
  insert(db, "db_office", {12, kFirm, Value(), 2});
  insert(db, "db_office", {13, kFirm, Value(), 3});
  insert(db, "db_office", {14, kFirm, 1001, 4});
  insert(db, "dbl_office", {5, 11, 1});
  for (int s = 21; s <= 24; ++s) insert(db, "db_service", {s, s - 10});
  insert(db, "db_phones", {21, "123456", "p"});
  insert(db, "db_phones", {21, "(495)1234567", "p"});
  insert(db, "db_phones", {21, "654321", "f"});
  for (int day = 1; day <= 7; ++day) insert(db, "db_rejime", {21, 540, 1080, day, 1});
  insert(db, "db_phones", {22, "8 800 555-35-35", "p"});
  insert(db, "db_email", {23, "info@apteka.ru"});
  insert(db, "db_email", {23, "a@b.ru&body=x"});
  insert(db, "db_http", {23, "apteka.ru"});
  insert(db, "db_http", {23, "https://shop.apteka.ru/x"});
  insert(db, "db_http", {23, "javascript:alert(1)"});
  insert(db, "db_phones", {24, "по запросу", "p"});
}

}  // namespace directory

class DirectoryTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    platform::AlertView::resetAll();
    platform::AlertView::setObserver([this](const platform::AlertView& a, platform::AlertView::Event e) {
      if (e == platform::AlertView::Event::Shown) alerts.push_back(a.message());
    });
  }
  void TearDown() override {
    if (gSearchController) gSearchController->Screen = nullptr;
    if (gBookmarkController) gBookmarkController->Screen = nullptr;
    if (gTransportController) gTransportController->Screen = nullptr;
    platform::AlertView::setObserver({});
    platform::AlertView::resetAll();
    AppTest::TearDown();
  }

  // Makes the city files, fills each through `fill`, starts the application and selects the first.
  void openCities(const std::vector<CityFixture>& cities, const std::function<void(SQDB&, int city)>& fill = {}) {
    app.reset();  // its database closes before the files are made again
    for (const auto& c : cities) {
      makeCityFile(c);
      if (fill) {
        SQDB db;
        ASSERT_TRUE(db.openPath(platform::joinPath(platform::documentsPath(), c.dbName + ".db3")));
        ASSERT_TRUE(db.executeSimpleQuery("BEGIN"));
        fill(db, c.id);
        ASSERT_TRUE(db.executeSimpleQuery("COMMIT"));
      }
    }
    newApp();
    app->DocPath = docs.path();
    for (const auto& c : cities) app->CityArray.push_back(cityRecord(c));
    app->SetCity(app->CityArray.front());
    ASSERT_TRUE(app->CurrentCity);
    gSearchController->Screen = &searchScreen;
    gBookmarkController->Screen = &bookmarksScreen;
    gTransportController->Screen = &transportScreen;
  }
  void openCity(const std::function<void(SQDB&, int)>& fill = {}) { openCities({CityFixture{}}, fill); }

  void selectCity(int id) { app->SetCity(app->GetCityById(id)); }

  SearchController& search() { return *gSearchController; }
  BookmarkController& bookmarks() { return *gBookmarkController; }

  std::vector<std::string> resultNames() const {
    std::vector<std::string> out;
    for (const auto& i : gSearchController->SearchDoneList) out.push_back(i->Name);
    return out;
  }

  RecordingSearchScreen searchScreen;
  RecordingBookmarksScreen bookmarksScreen;
  RecordingTransportScreen transportScreen;
  std::vector<std::string> alerts;
};
