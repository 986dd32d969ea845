// The tablet screen's skeleton on the synthetic town: what loading builds, the four modes of the top
// bar, the sliding panel with the bubble over the map, and the options panel with its city and
// login tables.

#include "TabletFixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "addition/API/ServerController.h"
#include "application/Globals.h"
#include "citykit/HttpServer.h"
#include "core/CityController.h"
#include "map/CameraController.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/UIPopoverController.h"
#include "platform/window/HeadlessScreen.h"
#include "ui_phone/CityTableCell.h"
#include "support/NoServices.h"

using namespace platform;

namespace {

class TabletLayoutTest : public TabletTest {
 protected:
  void TearDown() override {
    if (updates) {
      RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, 2);
      setServiceAddresses(testsupport::noServices());
    }
    TabletTest::TearDown();
    updates.reset();
  }
  // The update server, on loopback, answering every request with `reply`.
  void serveUpdates(std::function<citykit::HttpReply()> reply) {
    updates = std::make_unique<citykit::HttpServer>([reply](const citykit::HttpRequest&) { return reply(); }, 0, 10);
    ASSERT_TRUE(updates->start());
    ServiceAddresses addresses = testsupport::noServices();
    addresses.updateServer = updates->baseURL();
    setServiceAddresses(addresses);
  }
  // The virtual clock moves while the server answers in real time.
  bool pump(const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) {
      settle(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  std::unique_ptr<citykit::HttpServer> updates;
};

bool shown(const UIView& v) { return !v.isHidden(); }

}  // namespace

TEST_F(TabletLayoutTest, LoadingPlacesTheMapTheBubbleAndThePanelsAndStartsInSearch) {
  openTown();
  EXPECT_EQ(gMainVC_iPad, root.get());
  EXPECT_EQ(s().MapView->frame(), CGRectMake(320, 44, 704, 704));
  EXPECT_EQ(s().view()->subviews().front().get(), s().MapView.get()) << "the map is at the back";
  EXPECT_EQ(s().view()->subviews().back().get(), s().HideButton.get()) << "the handle is on top";
  EXPECT_EQ(s().MapInfoView->frame().origin, CGPointMake(1024, 54));
  EXPECT_EQ(s().MapInfoView->alpha(), 0);
  EXPECT_EQ(s().FirstPoint->text(), "Текущее местоположение");
  // The point bars' field stays sub-view 1 once the background went.
  EXPECT_EQ(s().FirstPoint->subviews().at(1).get(), s().FirstPoint->textField());
  for (UISearchBar* bar : {s().WhatSearch.get(), s().RubricSearch.get()})
    for (const auto& sub : bar->subviews()) EXPECT_NE(sub->className(), "UISearchBarBackground");
  EXPECT_EQ(s().BookmarksNameEditView->frame().origin.x, 360);
  EXPECT_EQ(s().BookmarksNameEditView->alpha(), 0);
  EXPECT_EQ(s().BookmarkTitle->text(), "Избранное");
  EXPECT_EQ(s().BookmarkHelp->text(), "Выберите закладку для просмотра на карте");
  EXPECT_EQ(gBookmarkController->Page, 0) << "the store starts on no page; the screen shows page 0";
  ASSERT_TRUE(s().FirmInfoPopover && s().BookmarksPopover && s().CheckPointsPopover && s().CameraPopover);
  EXPECT_EQ(s().BookmarksPopover->popoverContentSize(), s().BookmarksView->frame().size);
  EXPECT_EQ(s().RubricatorController->modalPresentationStyle(), UIModalPresentationFormSheet);
  EXPECT_EQ(s().RubricatorController->modalTransitionStyle(), UIModalTransitionStyleFlipHorizontal);
  EXPECT_EQ(s().PhotoViewer->view()->frame(), CGRectMake(0, 0, 540, 620));
  EXPECT_EQ(s().CurrentMode, 0);
  EXPECT_FALSE(s().OptionsView->superview()) << "a city is there: no options panel";
  EXPECT_TRUE(s().shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationLandscapeLeft));
  EXPECT_FALSE(s().shouldAutorotateToInterfaceOrientation(UIInterfaceOrientationPortrait));
}

TEST_F(TabletLayoutTest, EachModeShowsItsOwnControls) {
  openTown();
  app->CurrentCity->CameraExist = true;
  // The planner loads when route planning first opens; it says so until it is ready.
  s().UpdateTopBar(2);
  EXPECT_EQ(s().PleaseWaitLabel->text(), "Пожалуйста подождите, загрузка...");
  EXPECT_FALSE(s().PleaseWaitLabel->isHidden());
  EXPECT_FALSE(s().FindButton->isEnabled());
  settle(0.6);
  EXPECT_TRUE(s().PleaseWaitLabel->isHidden());
  EXPECT_TRUE(s().FindButton->isEnabled());
  EXPECT_EQ(s().FirstPoint->alpha(), 1);
  struct Case {
    int mode;
    bool top, firms, stops, results, planning, close;
  } cases[] = {
      {0, true, true, false, false, false, false},
      {1, true, false, true, true, false, false},
      {2, true, false, false, true, true, false},
      {3, false, false, false, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    s().UpdateTopBar(c.mode);
    for (UIView* v : {(UIView*)s().ChangeSearchControl.get(), (UIView*)s().GpsButton.get(), (UIView*)s().OptionsButton.get(),
                      (UIView*)s().CameraButton.get()})
      EXPECT_EQ(shown(*v), c.top);
    for (UIView* v : {(UIView*)s().WhatSearch.get(), (UIView*)s().WhereSearch.get(), (UIView*)s().RubricButton.get(),
                      (UIView*)s().SearchTable.get()})
      EXPECT_EQ(shown(*v), c.firms);
    EXPECT_EQ(shown(*s().BusSPSSegmentControl), c.stops);
    EXPECT_EQ(shown(*s().BusWhatSearch), c.stops);
    EXPECT_EQ(shown(*s().BusSearchResultTable), c.results);
    for (UIView* v : {(UIView*)s().PathFindingType.get(), (UIView*)s().FirstPoint.get(), (UIView*)s().SecondPoint.get(),
                      (UIView*)s().FindButton.get(), (UIView*)s().ChangePointsButton.get()})
      EXPECT_EQ(shown(*v), c.planning);
    EXPECT_EQ(shown(*s().TopCloseButton), c.close);
    EXPECT_FALSE(shown(*s().PleaseWaitLabel));
  }
  // Modes 1 and 2 tell the transport controller which function is up.
  s().UpdateTopBar(2);
  EXPECT_TRUE(gTransportController->IsPathFindingEnabled());
  s().UpdateTopBar(1);
  EXPECT_FALSE(gTransportController->IsPathFindingEnabled());
  // No cameras in the city: no camera button in any mode.
  app->CurrentCity->CameraExist = false;
  s().UpdateTopBar(0);
  EXPECT_TRUE(s().CameraButton->isHidden());
}

TEST_F(TabletLayoutTest, WithoutTransportTheSwitchSnapsBackToSearch) {
  openTown();
  for (bool transport : {true, false}) {
    SCOPED_TRACE(transport ? "with transport" : "without transport");
    app->CurrentCity->TransportExist = transport;
    for (int segment : {1, 2}) {
      s().ChangeSearchControl->setselectedSegmentIndex(0);
      s().ChangeSearchControl->setselectedSegmentIndex(segment);
      EXPECT_EQ(s().ChangeSearchControl->selectedSegmentIndex(), transport ? segment : 0);
      EXPECT_EQ(s().CurrentMode, transport ? segment : 0);
      EXPECT_EQ(shown(*s().WhatSearch), !transport);
    }
    EXPECT_EQ(s().ChangeSearchControl->Images->at(0), transport ? "SegmentSearchHD.png" : "SegmentWTWR.png");
  }
  // A tap on the switch's middle segment goes through the same way.
  s().ChangeSearchControl->setselectedSegmentIndex(0);
  tap(*s().ChangeSearchControl);
  EXPECT_EQ(s().CurrentMode, 0);
}

TEST_F(TabletLayoutTest, ThePanelSlidesAwayAndBackAndTheBubbleFollowsTheMap) {
  openTown();
  const CGRect panel = s().LeftPanel->frame(), handle = s().HideButton->frame(), map = s().MapView->frame();

  // Without the bubble only the panel, its handle and the map move.
  const CGRect bubble = s().MapInfoView->frame();
  tap(*s().HideButton);
  EXPECT_TRUE(s().ShowOrHide);
  EXPECT_EQ(s().LeftPanel->frame().origin.x, -320);
  EXPECT_EQ(s().HideButton->frame().origin.x, 10);
  EXPECT_EQ(s().MapView->frame(), CGRectMake(0, 44, 1024, 704));
  EXPECT_EQ(gMapView->frameWidth, 1024);
  EXPECT_EQ(s().HideButton->currentBackgroundImage(), UIImage::imageNamed("SlideRight.png"));
  EXPECT_EQ(s().MapInfoView->frame(), bubble);
  // In one step: what is drawn is already where they went.
  for (UIView* v : std::initializer_list<UIView*>{s().LeftPanel.get(), s().HideButton.get(), s().MapView.get()})
    EXPECT_EQ(v->presentationFrame(), v->frame()) << v->describe();
  tap(*s().HideButton);
  EXPECT_FALSE(s().ShowOrHide);
  EXPECT_EQ(s().LeftPanel->frame(), panel);
  EXPECT_EQ(s().HideButton->frame(), handle);
  EXPECT_EQ(s().MapView->frame(), map);
  EXPECT_EQ(s().HideButton->currentBackgroundImage(), UIImage::imageNamed("SlideLeft.png"));

  // The bubble over the map: centred over the 704 points, then over the whole width in 0.3 s.
  s().ShowMapInfo("улица Ленина, 9");
  settle(0.25);
  const float w = s().MapInfoView->frame().size.width;
  EXPECT_EQ(s().MapInfoView->alpha(), 1);
  EXPECT_EQ(s().MapInfoView->frame().origin.x, 320 + std::trunc((704 - w) / 2));
  tap(*s().HideButton);
  EXPECT_EQ(s().MapInfoView->frame().origin.x, std::trunc((1024 - w) / 2));
  EXPECT_NE(s().MapInfoView->presentationFrame().origin.x, s().MapInfoView->frame().origin.x) << "it slides";
  settle(0.31);
  EXPECT_EQ(s().MapInfoView->presentationFrame().origin.x, s().MapInfoView->frame().origin.x);
  s().HideMapInfo();
  settle(0.25);
  EXPECT_EQ(s().MapInfoView->frame().origin.x, 1024);
}

// The bubble's pointer over its stop's pin while the panel hides and shows again: a stop in the
// middle of the town (found as a person finds it), stops by its west and east edges (where the map,
// widened, stops at the town's edge and no longer has the stop at its centre), and a stop whose map
// the person moved after its bubble opened (the pointer keeps to the place it was over). Checked
// against the map's own numbers and in the pixels of a composed frame.
TEST_F(TabletLayoutTest, TheBubblesPointerStaysOnItsStopWhileThePanelHidesAndShows) {
  openTown();
  auto screen = HeadlessScreen::create(1024, 768);
  // The pointer's tip, as a share of the picture's width: the middle of its opaque pixels just
  // above the picture's bottom edge.
  const Image& picture = UIImage::imageNamed("InfoBack3.png")->pixels();
  float tip = -1;
  {
    int lo = picture.width, hi = -1;
    for (int x = 0; x < picture.width; ++x)
      if (picture.pixel(x, picture.height - 4)[3] > 128) lo = std::min(lo, x), hi = std::max(hi, x);
    ASSERT_GE(hi, lo) << "no pointer at the picture's bottom";
    tip = (lo + hi + 1) / 2.0f / picture.width;
  }
  auto pointerX = [&] {
    const CGRect b = s().MapInfoView->presentationFrame(), pic = s().BackImageInfo->frame();
    return b.origin.x + pic.origin.x + tip * pic.size.width;
  };
  // The screen's x of a level x, and back, as the map draws; a stop's pin stands on its point.
  auto screenX = [](float levelX) { return levelX * gMapView->CurrentZoomValueForLayer - gMapView->pos.x + gMapView->frameX; };
  auto levelX = [](float x) { return (x - gMapView->frameX + gMapView->pos.x) / gMapView->CurrentZoomValueForLayer; };
  auto pinX = [&](const SearchItem& stop) { return screenX(stop.x / gMapView->CurrentZoomRect->ZoomValue); };

  // In a composed frame (whose rows start above the screen's view, under the status bar): the
  // middle of the longest dark run across the pointer's triangle, just under the bubble's body,
  // within 40 points of x; -1 when there is none.
  const float below = s().view()->convertPointToView(CGPointMake(0, 0), nullptr).y;
  auto drawnPointer = [&](const Image& img, float x) {
    const CGRect b = s().MapInfoView->frame();
    const int row = static_cast<int>(b.origin.y + below + s().BackImageInfo->frame().size.height - 6);
    int bestStart = -1, bestLength = 0;
    for (int px = std::max(0, static_cast<int>(x) - 40), run = 0; px < std::min(img.width, static_cast<int>(x) + 40); ++px) {
      const uint8_t* p = img.pixel(px, row);
      run = p[0] < 90 && p[1] < 90 && p[2] < 90 ? run + 1 : 0;
      if (run > bestLength) bestLength = run, bestStart = px - run + 1;
    }
    return bestLength >= 4 ? bestStart + bestLength / 2.0f : -1.0f;
  };
  // The middle of the selected pin's yellow ring in the rows of its lower part; -1 when none.
  auto drawnPin = [&](const Image& img, const SearchItem& stop) {
    const int foot = static_cast<int>(stop.y / gMapView->CurrentZoomRect->ZoomValue * gMapView->CurrentZoomValueForLayer -
                                      gMapView->pos.y + gMapView->frameY + below);
    int lo = img.width, hi = -1;
    for (int y = std::max(0, foot - 16); y < std::min(img.height, foot - 2); ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint8_t* p = img.pixel(x, y);
        if (p[0] > 215 && std::abs(p[1] - 194) < 40 && p[2] < 60) lo = std::min(lo, x), hi = std::max(hi, x);
      }
    return hi < lo ? -1.0f : (lo + hi + 1) / 2.0f;
  };

  // Beside the panel, the panel hidden, then shown again: each time the bubble has settled, the
  // pointer is over the pin and drawn there. A stop in the middle of the town stays at the map's
  // centre, under the bubble centred over the map, and its pin stands alone: it is read in pixels too.
  auto hideAndShow = [&](const SearchItem& stop, bool middle) {
    for (const char* step : {"beside the panel", "the panel hidden", "the panel shown again"}) {
      SCOPED_TRACE(step);
      if (std::string(step) != "beside the panel") tap(*s().HideButton);
      settle(0.35);
      EXPECT_EQ(s().MapInfoView->alpha(), 1);
      EXPECT_NEAR(pointerX(), pinX(stop), 1.5);
      const CGRect b = s().MapInfoView->frame(), m = s().MapView->frame();
      EXPECT_TRUE(b.origin.x >= m.origin.x && CGRectGetMaxX(b) <= CGRectGetMaxX(m)) << "the bubble is over the map";
      if (middle) {
        EXPECT_EQ(b.origin.x, m.origin.x + std::trunc((m.size.width - b.size.width) / 2)) << "centred over the map";
      }
      if (!screen) continue;
      const Image img = screen->frame(*window);
      EXPECT_NEAR(drawnPointer(img, pinX(stop)), pinX(stop), 1.5) << "the pointer as drawn";
      if (middle) {
        EXPECT_NEAR(drawnPin(img, stop), pinX(stop), 1.5) << "the pin as drawn";
      }
    }
    EXPECT_FALSE(s().ShowOrHide);
  };

  // As a person finds one: its search, its first row.
  s().ChangeSearchControl->setselectedSegmentIndex(1);
  search(*s().BusWhatSearch, "Площадь");
  ASSERT_TRUE(s().BusSearchResultTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  ASSERT_TRUE(gMapController->CurrentAddress && gMapController->CurrentAddress->Type == "bus");
  {
    SCOPED_TRACE(gMapController->CurrentAddress->Name);
    hideAndShow(*gMapController->CurrentAddress, true);
  }

  // By the town's edges: centred beside the panel, within half the wide map of the edge. (The
  // town's stops stand in pairs, one pin over the other: only the pointer is read in pixels.)
  const float level = gMapView->CurrentZoomRect->width, zv = gMapView->CurrentZoomRect->ZoomValue;
  const float narrow = s().MapView->frame().size.width / 2, wide = 1024 / 2;
  ASSERT_EQ(gMapView->CurrentZoomValueForLayer, 1);
  auto stopWhere = [&](float from, float to) -> SearchItemPtr {
    for (const citykit::SynthStop& st : town().stops) {
      const float x = static_cast<float>(st.p.x) / zv;
      if (x <= from || x >= to) continue;
      auto item = std::make_shared<SearchItem>();
      item->Type = "bus";
      item->Name = st.name;
      item->x = static_cast<float>(st.p.x);
      item->y = static_cast<float>(st.p.y);
      item->uuid = static_cast<int>(st.markerId);
      return item;
    }
    return nullptr;
  };
  for (const SearchItemPtr& stop : {stopWhere(narrow + 10, wide - 10), stopWhere(level - wide + 10, level - narrow - 10)}) {
    ASSERT_TRUE(stop) << "the town has no stop by its edge";
    SCOPED_TRACE(stop->Name);
    gMapController->ShowAddress(stop);
    hideAndShow(*stop, false);
  }

  // The map moved by a finger under the open bubble: the pointer keeps over the place it was.
  const SearchItemPtr middle = stopWhere(level / 2 - 100, level / 2 + 100);
  ASSERT_TRUE(middle);
  gMapController->ShowAddress(middle);
  settle();
  window->dispatchTouches(UITouchPhase::Began, {{1, CGPointMake(700, 600)}});
  for (int i = 1; i <= 10; ++i) {
    settle(0.05);
    window->dispatchTouches(UITouchPhase::Moved, {{1, CGPointMake(700 - 8 * i, 600)}});
  }
  settle(0.5);
  window->dispatchTouches(UITouchPhase::Ended, {{1, CGPointMake(620, 600)}});
  settle(1);
  ASSERT_NEAR(pinX(*middle), pointerX() - 80, 1.5) << "the finger moved the map";
  const float place = levelX(pointerX());
  for (const char* step : {"the panel hidden", "the panel shown again"}) {
    tap(*s().HideButton);
    settle(0.35);
    EXPECT_NEAR(levelX(pointerX()), place, 1.5) << step;
  }
}

TEST_F(TabletLayoutTest, TheBubbleShowsEndsOnlyForPlacesOfACityWithTransport) {
  openTown();
  auto item = [](const std::string& type) {
    auto i = std::make_shared<SearchItem>();
    i->Type = type;
    i->Name = "x";
    return i;
  };
  struct Case {
    const char* type;
    bool transport, fromInfo;
    const char* title;
    bool ends;
  } cases[] = {
      {"street", true, false, "Фирмы на улице", false}, {"route", true, false, "Информация о маршруте", false},
      {"bus", true, false, "Проходящий транспорт", true}, {"house", true, true, "Назад в информацию", true},
      {"house", false, false, "Фирмы по адресу", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    app->CurrentCity->TransportExist = c.transport;
    gMapController->AddressFromInfo = c.fromInfo;
    s().PresentAddress(item(c.type));
    EXPECT_EQ(s().MapInfoButton->currentTitle(), c.title);
    for (UIView* v : {(UIView*)s().FromButton.get(), (UIView*)s().ToButton.get(), (UIView*)s().Label1Info.get(),
                      (UIView*)s().Label2Info.get()})
      EXPECT_EQ(shown(*v), c.ends);
    EXPECT_EQ(s().MapInfoView->frame().size.height, c.ends ? 126 : 97);
    EXPECT_EQ(s().BackImageInfo->frame(), CGRectMake(0, 0, 456, c.ends ? 120 : 97));
  }
}

TEST_F(TabletLayoutTest, AFirstStartOpensTheCityListThatCannotBeClosedUntilACityIsCurrent) {
  newApp(kDeviceTablet);
  startTablet();
  ASSERT_EQ(s().OptionsView->superview(), s().view());
  EXPECT_EQ(s().OptionsView->frame().origin, CGPointMake(0, 44));
  EXPECT_EQ(s().CurrentMode, 3);
  EXPECT_FALSE(s().TopCloseButton->isEnabled());
  EXPECT_FALSE(s().CityTable->isHidden());
  EXPECT_TRUE(s().LoginTable->isHidden());
  EXPECT_FALSE(s().CityTable->userInteractionEnabled()) << "no cities yet";
  EXPECT_EQ(s().OptionsTable->indexPathForSelectedRow(), NSIndexPath::indexPathForRow(0, 0));
  std::vector<std::string> options;
  for (int r = 0; r < 2; ++r) {
    auto cell = s().OptionsTable->dataSource()->cellForRowAtIndexPath(*s().OptionsTable, {0, r});
    options.push_back(dynamic_cast<UILabel*>(cell->contentView()->viewWithTag(10))->text());
  }
  EXPECT_EQ(options, (std::vector<std::string>{"Выбор города", "Войти как пользователь Велкор"}));
  EXPECT_EQ(gCityController->Screen, root.get());
  // A tap on the disabled close button changes nothing.
  tap(*s().TopCloseButton);
  EXPECT_EQ(s().OptionsView->superview(), s().view());

  // The login row shows the login table; the city row again the city list.
  ASSERT_TRUE(s().OptionsTable->userSelectRow(NSIndexPath::indexPathForRow(1, 0)));
  EXPECT_TRUE(s().CityTable->isHidden());
  EXPECT_FALSE(s().LoginTable->isHidden());
  ASSERT_TRUE(s().OptionsTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  EXPECT_FALSE(s().CityTable->isHidden());
}

TEST_F(TabletLayoutTest, AFirstStartWithoutTheListAsksAgainWhenTheEmptyListIsTapped) {
  std::atomic<bool> listed{false};
  ASSERT_NO_FATAL_FAILURE(serveUpdates([&] {
    return listed ? citykit::HttpReply::text(200, "5|Велигорск|town|1.0|45!") : citykit::HttpReply::text(404, "нет");
  }));
  citykit::HttpServer& server = *updates;
  auto shows = [](UITableView& table, const std::string& text) {
    for (const auto& v : table.subviews())
      if (!v->isHidden() && v->visibleText() == text) return true;
    return false;
  };

  newApp(kDeviceTablet);
  startTablet();
  UITableView& table = *s().CityTable;
  ASSERT_TRUE(pump([] { return !AlertView::visibleAlerts().empty(); }));
  EXPECT_EQ(AlertView::visibleAlerts()[0]->message(), CityController::kListFailedText);
  dismissAlerts();
  EXPECT_EQ(server.targets().size(), 1u);
  EXPECT_FALSE(s().TopCloseButton->isEnabled());
  EXPECT_TRUE(shows(table, CityController::kEmptyListHint));

  listed = true;
  tap(table);
  EXPECT_FALSE(shows(table, CityController::kEmptyListHint));
  ASSERT_TRUE(pump([&] { return !app->CityArray.empty() && table.userInteractionEnabled(); }));
  EXPECT_EQ(server.targets().size(), 2u);
  EXPECT_EQ(rows(table), std::vector<std::string>{"Велигорск"});
}

TEST_F(TabletLayoutTest, TheCityRowsShowTheirStateAndClosingSavesTheConfiguration) {
  openTown();
  auto elsewhere = std::make_shared<City>();
  elsewhere->idnum = 2;
  elsewhere->Name = "Заречье";
  elsewhere->DBName = "zarechye";
  app->CityArray.push_back(elsewhere);
  app->CurrentCity->NeedUpate = true;
  tap(*s().OptionsButton);
  ASSERT_EQ(s().OptionsView->superview(), s().view());
  EXPECT_TRUE(s().TopCloseButton->isEnabled());
  ASSERT_EQ(s().CityTable->numberOfRowsInSection(0), 2);
  auto installed = std::dynamic_pointer_cast<CityTableCell>(s().CityTable->dataSource()->cellForRowAtIndexPath(*s().CityTable, {0, 0}));
  auto missing = std::dynamic_pointer_cast<CityTableCell>(s().CityTable->dataSource()->cellForRowAtIndexPath(*s().CityTable, {0, 1}));
  ASSERT_TRUE(installed && missing);
  EXPECT_EQ(installed->StateButton->currentTitle(), "Обновить");
  EXPECT_FALSE(installed->CheckMark->isHidden());
  EXPECT_EQ(installed->StateButton->frame(), CGRectMake(540, 5, 100, 34));
  EXPECT_EQ(missing->StateButton->currentTitle(), "Скачать");
  EXPECT_TRUE(missing->CheckMark->isHidden());

  // The list is asked for half a second after the panel opened.
  EXPECT_TRUE(platform::networkActivityIndicatorVisible());
  const std::string config = platform::joinPath(docs.path(), "config.dat");
  std::filesystem::remove(config);
  tap(*s().TopCloseButton);
  EXPECT_FALSE(s().OptionsView->superview());
  EXPECT_EQ(s().CurrentMode, 0);
  EXPECT_TRUE(std::filesystem::exists(config)) << "closing saves";
}

TEST_F(TabletLayoutTest, AnInstalledCityOffersAnUpdateOnlyWhenTheListNamesAnotherVersion) {
  std::mutex mutex;
  std::string listed;  // the version the list names; empty: the server has no list
  ASSERT_NO_FATAL_FAILURE(serveUpdates([&] {
    std::lock_guard<std::mutex> lock(mutex);
    if (listed.empty()) return citykit::HttpReply::text(404, "нет");
    return citykit::HttpReply::text(200, "1|" + town().name + "|town|" + listed + "|37!");
  }));
  citykit::HttpServer& server = *updates;

  openTown();
  ASSERT_TRUE(app->CurrentCity && app->CurrentCity->version);
  const std::string installed = *app->CurrentCity->version;
  // The current city's row: the button's title when it shows, else the version label.
  auto row = [&] {
    auto cell = std::dynamic_pointer_cast<CityTableCell>(s().CityTable->dataSource()->cellForRowAtIndexPath(*s().CityTable, {0, 0}));
    if (!cell) return std::string("no cell");
    return cell->StateButton->isHidden() ? cell->VersionLabel->text() : cell->StateButton->currentTitle();
  };
  struct Case {
    const char* why;
    std::string listed;
    std::string after;
  } cases[] = {
      {"no list to be had", "", "от " + installed},
      {"the list names the installed version", installed, "от " + installed},
      {"the list names another version", installed + ".1", CityTableCell::kUpdateTitle},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    {
      std::lock_guard<std::mutex> lock(mutex);
      listed = c.listed;
    }
    const size_t asked = server.targets().size();
    tap(*s().OptionsButton);
    ASSERT_EQ(s().OptionsView->superview(), s().view());
    if (asked == 0) {
      EXPECT_EQ(row(), "от " + installed) << "before the list came";
    }
    ASSERT_TRUE(pump([&] { return server.targets().size() > asked && URLConnection::activeCount() == 0; }));
    settle(0.1);
    ASSERT_EQ(server.targets().size(), asked + 1);
    EXPECT_EQ(row(), c.after);
    EXPECT_TRUE(AlertView::visibleAlerts().empty()) << "a known city needs no word on a missing list";
    tap(*s().TopCloseButton);
    ASSERT_FALSE(s().OptionsView->superview());
  }
}

TEST_F(TabletLayoutTest, TheOptionsPanelKeepsItsTopBarWhenTheCityOpensAgainUnderIt) {
  openTown();
  ASSERT_TRUE(app->CurrentCity->TransportExist);
  tap(*s().OptionsButton);
  ASSERT_EQ(s().OptionsView->superview(), s().view());
  // An installed update of the current city ends by opening it again, which selects the first segment.
  app->SetCity(app->CurrentCity);
  EXPECT_EQ(s().OptionsView->superview(), s().view());
  EXPECT_EQ(s().CurrentMode, 3);
  EXPECT_FALSE(s().TopCloseButton->isHidden());
  EXPECT_TRUE(s().TopCloseButton->isEnabled());
  EXPECT_TRUE(s().ChangeSearchControl->isHidden());
  EXPECT_TRUE(s().WhatSearch->isHidden());
  // A mode chosen meanwhile is the one the closed panel leaves.
  s().ChangeSearchControl->setselectedSegmentIndex(1);
  EXPECT_EQ(s().CurrentMode, 3);
  EXPECT_FALSE(s().TopCloseButton->isHidden());
  tap(*s().TopCloseButton);
  EXPECT_FALSE(s().OptionsView->superview());
  EXPECT_EQ(s().CurrentMode, 1);
  EXPECT_TRUE(s().TopCloseButton->isHidden());
  EXPECT_FALSE(s().BusWhatSearch->isHidden());
}

TEST_F(TabletLayoutTest, LeavingTheLoginFieldsSavesThemAndLogsInOnlyWithBoth) {
  openTown();
  s().ShowOptions();
  ASSERT_TRUE(s().OptionsTable->userSelectRow(NSIndexPath::indexPathForRow(1, 0)));
  settle(0.01);
  EXPECT_EQ(s().titleForFooterInSection(*s().LoginTable, 0).rfind(velkorViewController_iPad::kRegistrationHint, 0), 0u);
  auto field = [&](int row) {
    auto cell = s().LoginTable->cellForRowAtIndexPath({0, row});
    for (const auto& sub : cell->contentView()->subviews())
      if (auto* f = dynamic_cast<UITextField*>(sub.get())) return f;
    return static_cast<UITextField*>(nullptr);
  };
  UITextField* login = field(0);
  UITextField* pass = field(1);
  ASSERT_TRUE(login && pass);
  EXPECT_TRUE(pass->isSecureTextEntry());
  EXPECT_EQ(pass->placeholder(), "Введите пароль");

  // A password with no login: both kept, no login asked for.
  gServerController->loginRequest.reset();
  tap(*pass);
  window->sendText("секрет");
  pass->resignFirstResponder();
  EXPECT_EQ(app->APIPass.value_or(""), "секрет");
  EXPECT_EQ(app->APILogin.value_or(""), "");
  EXPECT_FALSE(gServerController->loginRequest);

  tap(*login);
  window->sendText("user@example.org");
  login->resignFirstResponder();
  tap(*pass);
  pass->resignFirstResponder();
  EXPECT_EQ(app->APILogin.value_or(""), "user@example.org");
  ASSERT_TRUE(gServerController->loginRequest);
  EXPECT_EQ(gServerController->loginRequest->site_login().value_or(""), "user@example.org");
}

TEST_F(TabletLayoutTest, TheCameraFormPointsAtTheIconOverTheMap) {
  openTown();
  tap(*s().HideButton);  // the map now starts at x 0
  MapScreenCalls::current().ShowCameraScreen("Камера на площади", {100, 200});
  ASSERT_TRUE(s().CameraPopover->isPopoverVisible());
  EXPECT_EQ(s().CameraName->text(), "Камера на площади");
  EXPECT_TRUE(s().CameraLoading->isAnimating());
  const CGRect anchor = s().CameraPopover->anchorRect();
  const CGPoint expected = s().view()->convertPointToView(CGPointMake(100, 244), nullptr);
  EXPECT_EQ(anchor, CGRectMake(expected.x, expected.y, 1, 1));
  s().CameraPopover->dismissPopoverAnimated(false);

  // The camera button turns the cameras on the map on and off, and looks on while they are.
  app->CurrentCity->CameraExist = true;
  s().UpdateTopBar(0);
  auto drawn = [&] {
    const CGSize size = s().CameraButton->bounds().size;
    Canvas canvas(static_cast<int>(size.width), static_cast<int>(size.height));
    s().CameraButton->renderContent(canvas);
    return canvas.toImage();
  };
  // The share of the button's pixels that two drawings show in plainly other colours.
  auto changed = [](const Image& a, const Image& b) {
    int differ = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        const uint8_t *p = a.pixel(x, y), *q = b.pixel(x, y);
        int d = 0;
        for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(p[k] - q[k]));
        differ += d > 60;
      }
    return static_cast<double>(differ) / (a.width * a.height);
  };
  const Image off = drawn();
  tap(*s().CameraButton);
  EXPECT_TRUE(gCameraController->CanDrawCameras);
  EXPECT_TRUE(s().CameraButton->isSelected());
  const Image on = drawn();
  EXPECT_GT(changed(off, on), 0.3) << "the button looks the same on as off";
  tap(*s().CameraButton);
  EXPECT_FALSE(gCameraController->CanDrawCameras);
  EXPECT_EQ(changed(off, drawn()), 0) << "off looks as it did";
}

TEST_F(TabletLayoutTest, TheCameraButtonIsLitOnlyWhileTheCamerasAreShownThroughACityChange) {
  openTown();
  ASSERT_TRUE(app->CurrentCity->CameraExist) << "the town has cameras";
  tap(*s().CameraButton);
  ASSERT_TRUE(gCameraController->CanDrawCameras);
  ASSERT_TRUE(s().CameraButton->isSelected());

  // The city chosen again in the options panel opens afresh, without its cameras on the map.
  tap(*s().OptionsButton);
  ASSERT_EQ(s().OptionsView->superview(), s().view());
  ASSERT_TRUE(s().CityTable->userSelectRow(NSIndexPath::indexPathForRow(0, 0)));
  settle();
  ASSERT_FALSE(s().OptionsView->superview()) << "choosing a city closes the panel";
  ASSERT_FALSE(s().CameraButton->isHidden());
  EXPECT_FALSE(gCameraController->CanDrawCameras);
  EXPECT_FALSE(s().CameraButton->isSelected()) << "lit over a map without cameras";

  // One tap brings them back, lit; one more takes them away.
  tap(*s().CameraButton);
  EXPECT_TRUE(gCameraController->CanDrawCameras);
  EXPECT_TRUE(s().CameraButton->isSelected());
  tap(*s().CameraButton);
  EXPECT_FALSE(gCameraController->CanDrawCameras);
  EXPECT_FALSE(s().CameraButton->isSelected());
}
