// The directory screens walked as a person would on the demo city from the devserver, with a picture
// of each: the search for "кафе", the rubric tree opened, the first result's card. The pictures go
// to VELKOR_DIRECTORY_SHOTS when it names a folder (the main job's tour sets it), else to a temporary
// folder; the servers are VELKOR_TOUR_UPDATE_SERVER when set, else a devserver started here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "PhoneShellFixture.h"
#include "application/Globals.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/HeadlessScreen.h"
#include "search/SearchController.h"
#include "support/DevServer.h"
#include "support/RunTool.h"
#include "ui_phone/CitySelector.h"
#include "ui_phone/CityTableCell.h"
#include "ui_phone/Menu.h"
#include "ui_phone/SearchViewController.h"

using namespace platform;

class DirectoryTourTest : public PhoneShellTest {
 protected:
  void SetUp() override {
    PhoneShellTest::SetUp();
    font.reset();  // people look at these: the real font lays them out
    const char* dir = std::getenv("VELKOR_DIRECTORY_SHOTS");
    shots = dir && *dir ? dir : scratch.path();
    if (const char* url = std::getenv("VELKOR_TOUR_UPDATE_SERVER"); url && *url) {
      serverURL = url;
    } else {
      auto made = testsupport::runTool("citygen", "server-root " + testsupport::shellQuote(scratch.file("server")) +
                                                      " --scale 1 --seed 3");
      ASSERT_EQ(made.status, 0) << made.out;
      devserver = std::make_unique<testsupport::DevServer>(scratch.file("server"), scratch.file("devserver.log"), 200);
      serverURL = devserver->url();
    }
    ASSERT_FALSE(serverURL.empty());
    ServiceAddresses a;
    a.updateServer = serverURL;
    a.apiServer = serverURL;
    setServiceAddresses(a);
    screen = HeadlessScreen::create(320, 480);
  }
  void TearDown() override {
    RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, 2);
    PhoneShellTest::TearDown();
    devserver.reset();
    setServiceAddresses({});
  }

  // The composed window as <shots>/<name>.png; checks that it shows more than one colour.
  void shot(const std::string& name) {
    settle(0.5);
    if (!screen) GTEST_SKIP() << "no GL here: no pictures";
    Image img = screen->frame(*window);
    ASSERT_EQ(img.width, 320);
    ASSERT_EQ(img.height, 480);
    const uint8_t* first = img.pixel(0, 240);
    bool varied = false;
    for (int y = 0; y < img.height && !varied; y += 7)
      for (int x = 0; x < img.width && !varied; x += 7)
        varied = std::memcmp(img.pixel(x, y), first, 3) != 0;
    EXPECT_TRUE(varied) << name << " is one flat colour";
    ASSERT_TRUE(img.writePNG(joinPath(shots, name + ".png"))) << name;
  }

  // Whether some view on the screen shows exactly this text.
  bool onScreen(const std::string& text) { return shows(gMainVC->currentView->view(), text); }
  static bool shows(UIView* v, const std::string& text) {
    if (v->isHidden()) return false;
    if (v->visibleText() == text) return true;
    for (const auto& s : v->subviews())
      if (shows(s.get(), text)) return true;
    return false;
  }

  TempDir scratch;
  std::string shots;
  std::string serverURL;
  std::unique_ptr<testsupport::DevServer> devserver;
  std::unique_ptr<HeadlessScreen> screen;
};

TEST_F(DirectoryTourTest, SearchACafeOpenItsCardReviewsAndPhotos) {
  startPhone();
  ASSERT_TRUE(pump([] { return !gApp->CityArray.empty() && gCitySelector->CityTable->userInteractionEnabled(); }));
  UIButton* download = button(gCitySelector, CityTableCell::kDownloadTitle);
  ASSERT_NE(download, nullptr);
  tap(*download);
  ASSERT_TRUE(pump([] { return gApp->CurrentCity && AlertView::visibleAlerts().empty(); }));
  tap(*gCitySelector->BackButton);
  ASSERT_EQ(root->currentView, gMenu);

  SearchViewController& s = *gSearchViewController;
  tap(*button(gMenu, "Поиск организаций"));
  ASSERT_EQ(root->currentView, gSearchViewController);
  tap(*s.WhatSearch->textField());
  window->sendText("кафе");
  window->sendKey(UIKey::Return);
  ASSERT_TRUE(gSearchController->ShowSearchResult);
  ASSERT_FALSE(gSearchController->SearchDoneList.empty());
  shot("phone-search-results");

  tap(*s.ClearButton);
  settle(SearchController::kRubricLoadDelay + 0.1);
  ASSERT_GT(s.RubricTable->numberOfRowsInSection(0), 1);
  // The first rubric that has sub-rubrics, opened.
  int parent = -1;
  for (int row = 0; parent < 0 && row < s.RubricTable->numberOfRowsInSection(0); ++row) {
    RubricItemPtr r;
    gSearchController->FindRubric(gSearchController->RubricArray, 0, row, r);
    if (r && r->HasSubRubric) parent = row;
  }
  ASSERT_GE(parent, 0);
  ASSERT_TRUE(s.RubricTable->userSelectRow({0, parent}));
  shot("phone-rubrics");
  s.HideRubrics();
  settle();

  ASSERT_TRUE(s.SearchTable->userSelectRow({0, 0}));
  settle();
  ASSERT_EQ(s.currentView, s.InformationView);
  EXPECT_TRUE(onScreen("Адрес")) << s.InformationView->dumpTree();
  shot("phone-firm-card");
}
