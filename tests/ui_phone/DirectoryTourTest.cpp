// The directory screens walked as a person would on the demo city from the devserver, with a picture
// of each: the search for "кафе", the rubric tree opened, the first result's card, its reviews, its
// photos and one photo in the viewer. The pictures go to VELKOR_DIRECTORY_SHOTS when it names a
// folder (the main job's tour sets it), else to a temporary folder; the servers are
// VELKOR_TOUR_UPDATE_SERVER serving the folder VELKOR_TOUR_SERVER_ROOT when both are set, else a
// devserver started here. The firm's reviews and photos are written into the served folder's firm
// service first, as visitors would have left them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <sqlite3.h>

#include "PhoneShellFixture.h"
#include "addition/API/APITypes.h"
#include "application/Globals.h"
#include "citykit/FirmService.h"
#include "core/SearchClass.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/graphics/Canvas.h"
#include "platform/net/URLConnection.h"
#include "platform/window/HeadlessScreen.h"
#include "search/SearchController.h"
#include "support/DevServerProcess.h"
#include "support/RunTool.h"
#include "ui_phone/CitySelector.h"
#include "ui_phone/CityTableCell.h"
#include "ui_phone/ImageView.h"
#include "ui_phone/ImageViewer.h"
#include "ui_phone/Menu.h"
#include "ui_phone/PhotoTableCell.h"
#include "ui_phone/SearchViewController.h"
#include "support/NoServices.h"

using namespace platform;

class DirectoryTourTest : public PhoneShellTest {
 protected:
  void SetUp() override {
    PhoneShellTest::SetUp();
    font.reset();  // people look at these: the real font lays them out
    const char* dir = std::getenv("VELKOR_DIRECTORY_SHOTS");
    shots = dir && *dir ? dir : scratch.path();
    const char* url = std::getenv("VELKOR_TOUR_UPDATE_SERVER");
    const char* root = std::getenv("VELKOR_TOUR_SERVER_ROOT");
    if (url && *url && root && *root) {
      serverURL = url;
      serverRoot = root;
    } else {
      serverRoot = scratch.file("server");
      auto made = testsupport::runTool("citygen", "server-root " + testsupport::shellQuote(scratch.file("server")) +
                                                      " --scale 1 --seed 3");
      ASSERT_EQ(made.status, 0) << made.out;
      devserver =
          std::make_unique<testsupport::DevServerProcess>(scratch.file("server"), scratch.file("devserver.log"));
      serverURL = devserver->url();
    }
    ASSERT_FALSE(serverURL.empty());
    ServiceAddresses a = testsupport::noServices();
    a.updateServer = serverURL;
    a.apiServer = serverURL;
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

  // Whether some view on the screen shows exactly this text.
  bool onScreen(const std::string& text) { return shows(gMainVC->currentView->view(), text); }
  static bool shows(UIView* v, const std::string& text) {
    if (v->isHidden()) return false;
    if (v->visibleText() == text) return true;
    for (const auto& s : v->subviews())
      if (shows(s.get(), text)) return true;
    return false;
  }

  // Reviews and photos of the firm, as visitors left them; a review that names an office names
  // `office`, one of the firm's own.
  void seedVisitors(int64_t firm, const std::string& office) {
    // The served folder's service file is a plain SQLite file, which this process's default file
    // layer (for city files) refuses: the plain one opens it meanwhile.
    struct PlainFiles {
      sqlite3_vfs* cityFiles = sqlite3_vfs_find(nullptr);
      PlainFiles() { sqlite3_vfs_register(sqlite3_vfs_find("unix"), 1); }
      ~PlainFiles() { sqlite3_vfs_register(cityFiles, 1); }
    } plain;
    citykit::FirmServiceOptions options;
    options.root = serverRoot;
    citykit::FirmService service(options);
    ASSERT_TRUE(service.open());
    if (service.reviewCount(firm) > 0) return;
    const char* texts[] = {
        "Уютно, вкусный кофе и свежая выпечка. Персонал вежливый, обслуживают быстро.",
        "Заходили с детьми в воскресенье: места хватило всем, десерты понравились.",
        "Бизнес-ланч недорогой, но суп был едва тёплый. В остальном всё хорошо.",
        "Лучшие сырники в районе! Приходим каждую субботу.",
        "Шумно вечером, зато до полуночи. Wi-Fi работает без перебоев.",
        "Заказывали торт на день рождения — сделали точно к сроку и очень красиво.",
        "Средне. Цены выше, чем в соседних кафе.",
    };
    const double ratings[] = {5, 4, 3, 5, 4, 5, 2};
    const char* nicks[] = {"Марина", "Олег<br/>К.", "Светлана", "Денис", "Аня", "Ирина П.", "Гость"};
    for (int k = 0; k < 7; ++k)
      service.addReview(firm, 1730000000 + k * 86400 * 3, texts[k], static_cast<int>(ratings[k]), nicks[k],
                        k == 1 ? office : "");
    const uint8_t colours[3][3] = {{200, 120, 60}, {70, 130, 180}, {90, 160, 90}};
    const char* titles[3] = {"Зал", "Витрина", "Терраса"};
    for (int k = 0; k < 3; ++k) {
      Canvas canvas(480, 360);
      canvas.clear({colours[k][0] / 255.0, colours[k][1] / 255.0, colours[k][2] / 255.0, 1});
      canvas.fillRoundRect(40, 40, 400, 280, 24, {1, 1, 1, 0.35});
      canvas.drawText(titles[k], 40, 150, 400, 80, Font{"DejaVu Sans", 44, true}, {1, 1, 1, 1}, TextAlignment::Center);
      service.addPhoto(firm, 1730000000 + k, titles[k], canvas.toImage().encodePNG(), "Марина");
    }
  }

  TempDir scratch;
  std::string serverRoot;
  std::string shots;
  std::string serverURL;
  std::unique_ptr<testsupport::DevServerProcess> devserver;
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

  // The firm's offices as the city file has them: a review may name only one of them.
  const int64_t firm = gSearchController->CurrentSearchItem->idnum.asInt64();
  std::vector<std::string> offices;
  const SQRow card = gSearchClass->get_firm(static_cast<int>(firm), std::nullopt);
  for (const Value& office : platform::lookup(card, "offices").array())
    if (office.contains("adr_name")) offices.push_back(office["adr_name"].asText());
  ASSERT_FALSE(offices.empty());
  seedVisitors(firm, offices.front());
  tap(*button(gSearchViewController, "Отзывы"));
  ASSERT_EQ(s.currentView, s.ResponsesView);
  ASSERT_TRUE(pump([] { return !gSearchController->ResponcesLoading; }));
  ASSERT_EQ(gSearchController->ResponcesArray.size(), 5u);
  int naming = 0;
  for (const auto& r : gSearchController->ResponcesArray)
    if (r->address() && !r->address()->empty()) {
      ++naming;
      EXPECT_NE(std::find(offices.begin(), offices.end(), *r->address()), offices.end())
          << *r->address() << " is no office of the firm";
    }
  EXPECT_GT(naming, 0);
  shot("phone-firm-reviews");
  s.HideResponses();
  settle();

  tap(*button(gSearchViewController, "Фотографии"));
  ASSERT_EQ(s.currentView, s.PhotosView);
  ASSERT_TRUE(pump([] {
    const auto& photos = gSearchController->PhotosArray;
    if (photos.size() != 3) return false;
    for (const auto& p : photos)
      if (!p->previewImage) return false;
    return true;
  }));
  shot("phone-firm-photos");

  // The second photo, as a finger opens it.
  auto* row = dynamic_cast<PhotoTableCell*>(s.PhotosTable->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(row, nullptr);
  UIButton* thumb = row->Buttons[1].get();
  tap(*thumb);
  ASSERT_TRUE(pump([] { return gSearchViewController->PhotoViewer->CImage &&
                              gSearchViewController->PhotoViewer->CImage->Attach->fullImage; }));
  shot("phone-photo-viewer");
}
