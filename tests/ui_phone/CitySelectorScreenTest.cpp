// The city selector on a city list: the three states of a row, a download from a server on loopback
// by the row's own button, choosing another installed city, and the list fetch that a person who
// left the screen no longer waits for.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <mutex>

#include "PhoneShellFixture.h"
#include "application/Globals.h"
#include "citykit/HttpServer.h"
#include "core/CityController.h"
#include "core/ZipArchive.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/net/URLConnection.h"
#include "ui_phone/CitySelector.h"
#include "ui_phone/CityTableCell.h"
#include "ui_phone/Menu.h"
#include "support/NoServices.h"

using namespace platform;

class CitySelectorScreenTest : public PhoneShellTest {
 protected:
  void SetUp() override {
    PhoneShellTest::SetUp();
    server = std::make_unique<citykit::HttpServer>([this](const citykit::HttpRequest& r) { return reply(r); }, 0, 50);
    ASSERT_TRUE(server->start());
    ServiceAddresses a = testsupport::noServices();
    a.updateServer = server->baseURL();
    setServiceAddresses(a);
  }
  void TearDown() override {
    RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, 2);
    PhoneShellTest::TearDown();
    server.reset();
    setServiceAddresses(testsupport::noServices());
  }

  citykit::HttpReply reply(const citykit::HttpRequest& r) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = files.find(r.target);
    if (it == files.end()) return citykit::HttpReply::text(404, "нет");
    return it->second;
  }
  void serve(const std::string& name, citykit::HttpReply r) {
    std::lock_guard<std::mutex> lock(mutex);
    files["/upload/iphone/" + name] = std::move(r);
  }
  size_t requests() const { return server->targets().size(); }

  // A city's full archive on the server, made from a city file built in a work folder.
  void serveCityArchive(const CityFixture& c) {
    std::string keep = documentsPath();
    setDocumentsPath(work.path());
    makeCityFile(c);
    setDocumentsPath(keep);
    std::string zipPath = work.file(c.dbName + ".zip");
    ZipArchive z;
    ASSERT_TRUE(z.CreateZipFile2(zipPath));
    ASSERT_TRUE(z.addFileToZip(work.file(c.dbName + ".db3"), c.dbName + ".db3"));
    ASSERT_TRUE(z.CloseZipFile2());
    citykit::HttpReply r;
    r.bodyFile = zipPath;
    serve(c.dbName + ".zip", r);
  }

  CityTableCell* cell(int row) {
    window->layoutAll();
    return dynamic_cast<CityTableCell*>(gCitySelector->CityTable->cellForRowAtIndexPath({0, row}));
  }
  // What a row shows: name | button title or "-" when hidden | version label or "-" when hidden |
  // "✓" when checked.
  std::string rowText(int row) {
    CityTableCell* c = cell(row);
    if (!c) return "no cell";
    std::string out = c->text() + " | ";
    out += c->StateButton->isHidden() ? "-" : c->StateButton->currentTitle() + (c->StateButton->isEnabled() ? "" : " (off)");
    out += " | ";
    out += c->VersionLabel->isHidden() ? "-" : c->VersionLabel->text();
    out += c->CheckMark->isHidden() ? "" : " | ✓";
    return out;
  }

  TempDir work;
  std::unique_ptr<citykit::HttpServer> server;
  std::mutex mutex;
  std::map<std::string, citykit::HttpReply> files;
};

TEST_F(CitySelectorScreenTest, RowsShowDownloadUpdateOrTheInstalledVersion) {
  // Installed and current; installed with a newer version on the server; installed and up to date
  // but without a version text; not installed.
  openCities({{.id = 1, .dbName = "one", .name = "Первый"},
              {.id = 2, .dbName = "two", .name = "Второй"},
              {.id = 3, .dbName = "three", .name = "Третий"}});
  app->CityArray.push_back(cityRecord({.id = 4, .dbName = "four", .name = "Четвёртый"}));
  startPhone();
  // config.dat brought the cities back; their states are set as a city list would set them.
  ASSERT_EQ(app->CityArray.size(), 4u);
  app->CityArray[0]->version = "7";
  app->CityArray[0]->NeedUpate = false;
  app->CityArray[1]->version = "1";
  app->CityArray[1]->NeedUpate = true;
  app->CityArray[2]->version.reset();
  app->CityArray[2]->NeedUpate = false;
  // Never installed: the download comes first whatever this says.
  app->CityArray[3]->NeedUpate = true;
  root->ShowScreen(gCitySelector, true, false);
  gCitySelector->reloadCityTable();

  EXPECT_EQ(rowText(0), "Первый | - | от 7 | ✓");
  EXPECT_EQ(rowText(1), "Второй | Обновить | -");
  EXPECT_EQ(rowText(2), "Третий | - | -");
  EXPECT_EQ(rowText(3), "Четвёртый | Скачать | -");
  // The catalogue reads the cells by their members: the installed ones can be chosen.
  EXPECT_TRUE(cell(0)->hasVersionText());
  EXPECT_TRUE(cell(1)->hasVersionText());
  EXPECT_TRUE(cell(2)->hasVersionText());
  EXPECT_FALSE(cell(3)->hasVersionText());
  EXPECT_EQ(cell(1)->StateButton->titleColorForState(UIControlStateNormal), UIColor(0.741, 0.208, 0.208));
  EXPECT_EQ(cell(3)->StateButton->titleColorForState(UIControlStateNormal), UIColor(0.318, 0.4, 0.569));

  // A cell reused for another city keeps nothing of the one before.
  CityTableCell reused(CityTableCell::PhoneGeometry());
  reused.Configure(*app->CityArray[1], true, true);
  reused.Configure(*app->CityArray[0], true, false);
  EXPECT_TRUE(reused.StateButton->isHidden());
  EXPECT_FALSE(reused.StateButton->isEnabled());
  EXPECT_TRUE(reused.CheckMark->isHidden());
  reused.Configure(*app->CityArray[3], false, false);
  EXPECT_FALSE(reused.StateButton->isHidden());
  EXPECT_TRUE(reused.StateButton->isEnabled());
  EXPECT_EQ(reused.VersionLabel->text(), "");
}

TEST_F(CitySelectorScreenTest, AnInstalledCityOffersAnUpdateOnlyWhenTheListNamesAnotherVersion) {
  struct Case {
    const char* why;
    const char* listed;  // the version the list names; null: the server has no list
    const char* after;
  } cases[] = {
      {"no list to be had", nullptr, "Первый | - | от 2 | ✓"},
      {"the list names the installed version", "2", "Первый | - | от 2 | ✓"},
      {"the list names another version", "3", "Первый | Обновить | - | ✓"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    {
      std::lock_guard<std::mutex> lock(mutex);
      files.clear();
    }
    if (c.listed) serve("update2.php?t=1", citykit::HttpReply::text(200, std::string("1|Первый|one|") + c.listed + "|45!"));
    // The city as a start finds it: installed at version 2, known from config.dat.
    openCities({{.id = 1, .dbName = "one", .name = "Первый", .version = std::make_pair(std::string("2"), 1)}});
    startPhone();
    const size_t asked = requests();
    gMenu->SelectCity();
    settle(0.1);
    EXPECT_EQ(rowText(0), "Первый | - | от 2 | ✓") << "before the list came";
    ASSERT_TRUE(pump([&] { return requests() == asked + 1 && !URLConnection::activeCount(); }));
    settle();
    EXPECT_EQ(rowText(0), c.after);
    EXPECT_TRUE(AlertView::visibleAlerts().empty()) << "a known city needs no word on a missing list";
    root->view()->removeFromSuperview();
    root.reset();
  }
}

TEST_F(CitySelectorScreenTest, TappingDownloadInstallsTheCityWhichBecomesCurrent) {
  CityFixture town{.id = 5, .dbName = "town", .name = "Велигорск"};
  serveCityArchive(town);
  serve("update2.php?t=1", citykit::HttpReply::text(200, "5|Велигорск|town|1.0|45!"));
  startPhone();
  ASSERT_EQ(root->currentView, gCitySelector);
  ASSERT_TRUE(pump([&] { return !app->CityArray.empty() && gCitySelector->CityTable->userInteractionEnabled(); }));
  EXPECT_TRUE(gCitySelector->BackButton->isHidden()) << "no city yet: nothing to go back to";
  ASSERT_EQ(rowText(0), "Велигорск | Скачать | -");

  tap(*cell(0)->StateButton);
  ASSERT_TRUE(pump([&] { return app->CurrentCity && AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(rowText(0), "Велигорск | - | от 1.0 | ✓");
  EXPECT_EQ(app->CurrentCity->idnum, 5);
  EXPECT_FALSE(gCitySelector->BackButton->isHidden());
  EXPECT_EQ(gMenu->CityName->titleForState(UIControlStateNormal), "Велигорск");
  struct stat st {};
  ASSERT_EQ(::stat(docs.file("config.dat").c_str(), &st), 0) << "the chosen city was not saved";
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  tap(*gCitySelector->BackButton);
  EXPECT_EQ(root->currentView, gMenu);
}

TEST_F(CitySelectorScreenTest, ChoosingAnotherInstalledCitySwitchesAndReturnsToTheMenu) {
  openCities({{.id = 1, .dbName = "one", .name = "Первый"}, {.id = 2, .dbName = "two", .name = "Второй"}});
  serve("update2.php?t=1", citykit::HttpReply::text(200, "1|Первый|one|1.0|45!2|Второй|two|1.0|45!3|Третий|three|1.0|45"));
  startPhone();
  gMenu->SelectCity();
  ASSERT_TRUE(pump([&] { return requests() == 1 && !URLConnection::activeCount() && rowText(1) == "Второй | - | от 1.0"; }))
      << rowText(1);
  settle();
  EXPECT_EQ(rowText(0), "Первый | - | от 1.0 | ✓");
  // A city without its file cannot be chosen: a tap on its row does nothing.
  ASSERT_EQ(rowText(2), "Третий | Скачать | -");
  tap(*cell(2)->textLabel());
  EXPECT_EQ(app->CurrentCity->idnum, 1);
  EXPECT_EQ(root->currentView, gCitySelector);
  tap(*cell(1)->textLabel());
  EXPECT_EQ(app->CurrentCity->idnum, 2);
  EXPECT_EQ(root->currentView, gMenu);
  EXPECT_EQ(gMenu->CityName->titleForState(UIControlStateNormal), "Второй");
  settle();
  gMenu->SelectCity();
  settle();
  EXPECT_EQ(rowText(0), "Первый | - | от 1.0");
  EXPECT_EQ(rowText(1), "Второй | - | от 1.0 | ✓");
}

// Whether a visible view of the table reads `text` (a section title among them).
static bool tableShows(UITableView& table, const std::string& text) {
  for (const auto& v : table.subviews())
    if (!v->isHidden() && v->visibleText() == text) return true;
  return false;
}

TEST_F(CitySelectorScreenTest, AFirstStartWithoutTheListAsksAgainWhenTheEmptyListIsTapped) {
  // No list on the server yet: the first request fails.
  startPhone();
  ASSERT_EQ(root->currentView, gCitySelector);
  UITableView& table = *gCitySelector->CityTable;
  ASSERT_TRUE(pump([] { return !AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(AlertView::visibleAlerts()[0]->message(), CityController::kListFailedText);
  AlertView::visibleAlerts()[0]->clickButton(0);
  settle();
  EXPECT_EQ(requests(), 1u);
  EXPECT_TRUE(gCitySelector->BackButton->isHidden()) << "still nothing to go back to";
  EXPECT_TRUE(tableShows(table, CityController::kEmptyListHint)) << "the empty list says what a tap does";

  // The server has the list now: a tap on the empty list asks for it, and the hint gives way.
  serve("update2.php?t=1", citykit::HttpReply::text(200, "5|Велигорск|town|1.0|45!"));
  tap(table);
  EXPECT_TRUE(networkActivityIndicatorVisible());
  EXPECT_FALSE(tableShows(table, CityController::kEmptyListHint));
  ASSERT_TRUE(pump([&] { return !app->CityArray.empty() && table.userInteractionEnabled(); }));
  EXPECT_EQ(requests(), 2u);
  EXPECT_EQ(rowText(0), "Велигорск | Скачать | -");
  EXPECT_FALSE(tableShows(table, CityController::kEmptyListHint));

  // With a city listed, a tap below its row asks for nothing.
  tapAt(table.convertPointToView(CGPointMake(160, 300), nullptr));
  settle();
  EXPECT_EQ(requests(), 2u);
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

// A server that trickles the list, a byte now and then, is never silent for the time-out: the floor
// on the rate (its window shortened here from the minute) ends the first start's wait with the same
// alert and the same retry as a server that has no list.
TEST_F(CitySelectorScreenTest, AFirstStartWhoseListTricklesGetsTheAlertAndTheRetry) {
  citykit::HttpReply trickle = citykit::HttpReply::text(200, std::string(2000, '5'));
  trickle.bytesPerSecond = 20;
  serve("update2.php?t=1", trickle);
  newApp();
  gSearchController->Screen = &searchScreen;
  gCityController->TransferFloor.window = 0.5;
  startPhone();
  ASSERT_EQ(root->currentView, gCitySelector);
  UITableView& table = *gCitySelector->CityTable;
  ASSERT_TRUE(pump([] { return !AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(AlertView::visibleAlerts()[0]->message(), CityController::kListFailedText);
  EXPECT_FALSE(networkActivityIndicatorVisible());
  AlertView::visibleAlerts()[0]->clickButton(0);
  settle();
  EXPECT_TRUE(gCitySelector->BackButton->isHidden());
  EXPECT_TRUE(table.userInteractionEnabled());
  EXPECT_TRUE(tableShows(table, CityController::kEmptyListHint));

  serve("update2.php?t=1", citykit::HttpReply::text(200, "5|Велигорск|town|1.0|45!"));
  tap(table);
  ASSERT_TRUE(pump([&] { return !app->CityArray.empty() && table.userInteractionEnabled(); }));
  EXPECT_EQ(requests(), 2u);
  EXPECT_EQ(rowText(0), "Велигорск | Скачать | -");
}

TEST_F(CitySelectorScreenTest, ALeftSelectorFetchesNothingAndTurnsItsIndicatorOff) {
  openCity();
  serve("update2.php?t=1", citykit::HttpReply::text(200, "1|Город|city1|1.0|45!"));
  startPhone();
  gMenu->SelectCity();
  EXPECT_TRUE(networkActivityIndicatorVisible());
  RunLoop::main().advance(CitySelector::kLoadListDelay / 2);
  gCitySelector->OnBackMenu();
  int reloads = gCitySelector->CityTable->reloadCount();
  for (int i = 0; i < 50; ++i) {
    RunLoop::main().advance(0.02);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(requests(), 0u);
  EXPECT_FALSE(networkActivityIndicatorVisible());
  EXPECT_EQ(gCitySelector->CityTable->reloadCount(), reloads);
}
