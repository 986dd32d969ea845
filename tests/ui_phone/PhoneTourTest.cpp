// A first start of the phone interface against the devserver, walked as a person would, with a
// picture of each screen: the city selector before and after the download, the menu, the settings,
// the bookmarks with entries, About and the camera screen. The pictures go to VELKOR_SHELL_SHOTS
// when it names a folder (the main job's tour sets it), else to a temporary folder; the update
// server is VELKOR_TOUR_UPDATE_SERVER when set, else a devserver started here.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "PhoneShellFixture.h"
#include "application/Globals.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/net/URLConnection.h"
#include "platform/window/HeadlessScreen.h"
#include "search/SearchController.h"
#include "support/DevServerProcess.h"
#include "support/RunTool.h"
#include "ui_phone/About.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/CameraViewer.h"
#include "ui_phone/CitySelector.h"
#include "ui_phone/CityTableCell.h"
#include "ui_phone/Config.h"
#include "ui_phone/Menu.h"
#include "ui_phone/SearchViewController.h"
#include "support/NoServices.h"

using namespace platform;

class PhoneTourTest : public PhoneShellTest {
 protected:
  void SetUp() override {
    PhoneShellTest::SetUp();
    font.reset();  // people look at these: the real font lays them out
    const char* dir = std::getenv("VELKOR_SHELL_SHOTS");
    shots = dir && *dir ? dir : scratch.path();
    if (const char* url = std::getenv("VELKOR_TOUR_UPDATE_SERVER"); url && *url) {
      serverURL = url;
    } else {
      auto made = testsupport::runTool("citygen", "server-root " + testsupport::shellQuote(scratch.file("server")) +
                                                      " --scale 1 --seed 3");
      ASSERT_EQ(made.status, 0) << made.out;
      devserver = std::make_unique<testsupport::DevServerProcess>(scratch.file("server"), scratch.file("devserver.log"),
                                                                  std::vector<std::string>{}, 50);
      serverURL = devserver->url();
    }
    ASSERT_FALSE(serverURL.empty());
    ServiceAddresses a = testsupport::noServices();
    a.updateServer = serverURL;
    setServiceAddresses(a);
    screen = HeadlessScreen::create(320, 480);
  }
  void TearDown() override {
    RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, 2);
    PhoneShellTest::TearDown();
    devserver.reset();
    setServiceAddresses(testsupport::noServices());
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

  TempDir scratch;
  std::string shots;
  std::string serverURL;
  std::unique_ptr<testsupport::DevServerProcess> devserver;
  std::unique_ptr<HeadlessScreen> screen;
};

TEST_F(PhoneTourTest, FirstStartDownloadsTheCityAndWalksTheScreens) {
  startPhone();
  ASSERT_EQ(root->currentView, gCitySelector);
  ASSERT_TRUE(pump([] { return !gApp->CityArray.empty() && gCitySelector->CityTable->userInteractionEnabled(); }));
  UIButton* download = button(gCitySelector, CityTableCell::kDownloadTitle);
  ASSERT_NE(download, nullptr);
  shot("phone-city-selector");

  tap(*download);
  ASSERT_TRUE(pump([] { return gApp->CurrentCity && AlertView::visibleAlerts().empty(); }));
  const std::string city = gApp->CurrentCity->Name;
  shot("phone-city-selector-installed");

  tap(*gCitySelector->BackButton);
  ASSERT_EQ(root->currentView, gMenu);
  EXPECT_EQ(gMenu->CityName->currentTitle(), city);
  shot("phone-menu");

  tap(*button(gMenu, "Настройки"));
  tap(*gConfig->LoginField);
  window->sendText("ivan@example.ru");
  tap(*gConfig->PassField);
  window->sendText("секрет");
  gConfig->PassField->resignFirstResponder();
  shot("phone-settings");
  gConfig->BackToMenu();

  // A few searches and favourites, as using the directory leaves them.
  gSearchController->ShowSearchWhatWhere("кафе", "");
  for (size_t i = 0; i < gSearchController->SearchDoneList.size() && i < 4; ++i)
    gBookmarkController->AddFavorite(*gSearchController->SearchDoneList[i]);
  gSearchController->ShowSearchWhatWhere("аптека", "");
  // The searches brought the search screen up; back to the menu as its back button does.
  gSearchViewController->SearchViewDoneClick();
  settle();
  tap(*button(gMenu, "Закладки"));
  shot("phone-bookmarks");
  tap(*gBookmarks->ChangeButton);
  ASSERT_TRUE(gBookmarks->mView->userSelectRow({0, 1}));
  shot("phone-bookmarks-rename");
  gBookmarks->namecancel();
  tap(*gBookmarks->ChangeButton);
  gBookmarks->showPage(1);
  shot("phone-bookmarks-recent");
  gBookmarks->close();

  tap(*button(gMenu, "О программе"));
  shot("phone-about");
  gAbout->OnBackClick();

  // A camera picture on its way, as the camera controller opens it.
  gMainVC->ShowView(gCameraViewer, true);
  if (auto* top = gCameraViewer->CameraBar->topItem()) top->setTitle("пр. Мира, 12");
  gCameraViewer->CameraBar->itemsChanged();
  gCameraViewer->CameraProgressIndicator->startAnimating();
  shot("phone-camera");
}
