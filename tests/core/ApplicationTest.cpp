/*
 * Unit tests of the Application object on the fixture's virtual clock. They cover what creating
 * and destroying it publishes into the globals, how pausing and resuming keep one render timer,
 * when a tick draws on phone and tablet, the login check, city lookup, and how SetCity switches
 * the database and resets screens and transport controllers. Ticks are seen through the frame
 * timer's lastTicks stamp, which a drawing tick refreshes; advance moves the virtual clock and
 * fires the timers that fall due. The SetCity tests build real city databases with makeCityFile
 * before newApp, so the Documents folder already holds them when a city is chosen.
 */
#include <gtest/gtest.h>

#include "core/AppFixture.h"
#include "core/CheckPointItem.h"
#include "core/SQDB.h"
#include "core/Timer.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "transport/TransportController.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/Menu.h"
#include "ui_phone/TransportViewController.h"
#include "ui_phone/velkorViewController.h"
#include "ui_tablet/velkorViewController_iPad.h"

namespace {

// The text the transport point fields show once a reset makes the start point the current
// position.
const char* const kHere = "Текущее местоположение";

TEST_F(AppTest, CreationPublishesEveryControllerAndStartsTheTick) {
  newApp(kDeviceTablet);
  EXPECT_EQ(gApp, app.get());
  EXPECT_EQ(gDeviceType, kDeviceTablet);
  // Every controller global must be set once the application exists; they are cast to const void*
  // only so one list can hold them.
  for (const void* p : {static_cast<const void*>(gSearchClass), static_cast<const void*>(gCameraController),
                        static_cast<const void*>(gMapController), static_cast<const void*>(gBookmarkController),
                        static_cast<const void*>(gSearchController), static_cast<const void*>(gTransportController),
                        static_cast<const void*>(gCityController), static_cast<const void*>(gServerController),
                        static_cast<const void*>(gFrameTimer)})
    EXPECT_NE(p, nullptr);
  ASSERT_NE(gMapView, nullptr);
  EXPECT_EQ(gMapView->frameWidth, 100.0f);
  EXPECT_EQ(gMapView->frameHeight, 100.0f);
  EXPECT_TRUE(gFrameTimer->running);
  // No city is opened yet, and -1 marks the zoom and the position as not restored.
  EXPECT_EQ(gCityDB, nullptr);
  EXPECT_EQ(app->DefaultZoom, -1);
  EXPECT_EQ(app->DefaultPositionX, -1.0f);
  EXPECT_EQ(app->DefaultPositionY, -1.0f);
  ASSERT_TRUE(app->RenderTimer);
  EXPECT_TRUE(app->RenderTimer->repeats());
  // The render tick repeats every 0.01 s; the tick tests advance by 0.011 s so that at least one
  // tick falls due.
  EXPECT_DOUBLE_EQ(app->RenderTimer->interval(), 0.01);

  // Destroying the application must clear the globals it published and cancel its render timer,
  // leaving no timer on the main loop.
  app.reset();
  EXPECT_EQ(gApp, nullptr);
  EXPECT_EQ(gMapView, nullptr);
  EXPECT_EQ(gTransportController, nullptr);
  EXPECT_EQ(platform::RunLoop::main().pendingTimers(), 0u);
}

TEST_F(AppTest, TwoResumesLeaveOneTimer) {
  newApp();
  auto& loop = platform::RunLoop::main();
  // Creation already scheduled the render timer, so resuming while running must not add a second
  // one.
  EXPECT_EQ(loop.pendingTimers(), 1u);
  app->ResumeRender();
  app->ResumeRender();
  EXPECT_EQ(loop.pendingTimers(), 1u);
  app->PauseRender();
  EXPECT_FALSE(app->RenderTimer);
  EXPECT_EQ(loop.pendingTimers(), 0u);
  app->ResumeRender();
  app->ResumeRender();
  EXPECT_EQ(loop.pendingTimers(), 1u);
}

TEST_F(AppTest, ResumeRestampsTheGpsTimer) {
  newApp();
  uint64_t before = gMapController->GpsTimer.lastTicks;
  // Moving the virtual clock half a second on makes the stamp that the resume writes strictly
  // larger than the one creation wrote.
  platform::RunLoop::main().advance(0.5);  // the timers read the run loop's clock
  app->ResumeRender();
  EXPECT_GT(gMapController->GpsTimer.lastTicks, before);
}

// A tick that draws reads (and so restamps) the frame timer; one that skips leaves it alone.
TEST_F(AppTest, PhoneTickDrawsOnlyWithTheMapScreenCurrent) {
  newApp(kDevicePhone);
  velkorViewController root;
  root.viewDidLoad();
  ASSERT_EQ(gMainVC, &root);
  ASSERT_NE(gMapViewer, nullptr);
  auto& loop = platform::RunLoop::main();

  // With the menu current, 0.05 s spans several tick intervals, yet no tick may draw.
  root.ShowScreen(gMenu, false, false);
  uint64_t stamp = gFrameTimer->lastTicks;
  loop.advance(0.05);
  EXPECT_EQ(gFrameTimer->lastTicks, stamp) << "a tick drew with the menu on show";

  root.ShowScreen(gMapViewer, true, false);
  // Just over one 0.01 s interval, enough for a tick to fall due now that the map viewer is
  // current.
  loop.advance(0.011);
  EXPECT_GT(gFrameTimer->lastTicks, stamp) << "no tick drew with the map on show";

  // Pausing drops the render timer, so advancing the clock fires no tick and the stamp stays.
  app->PauseRender();
  stamp = gFrameTimer->lastTicks;
  loop.advance(0.05);
  EXPECT_EQ(gFrameTimer->lastTicks, stamp) << "a paused tick drew";
}

TEST_F(AppTest, TabletTickAlwaysDraws) {
  newApp(kDeviceTablet);
  uint64_t stamp = gFrameTimer->lastTicks;
  // The tablet draws with no root screen loaded at all.
  platform::RunLoop::main().advance(0.011);
  EXPECT_GT(gFrameTimer->lastTicks, stamp);
}

TEST_F(AppTest, ValidateAuthentificationNeedsBothTexts) {
  newApp();
  // Valid only when both login and password are present and non-empty; an absent value and an
  // empty one both fail.
  struct Case {
    std::optional<std::string> login, pass;
    bool valid;
  } cases[] = {
      {std::nullopt, std::nullopt, false}, {"user", std::nullopt, false}, {"user", "", false},
      {"", "secret", false},               {std::nullopt, "secret", false}, {"user", "secret", true},
  };
  for (const auto& c : cases) {
    app->APILogin = c.login;
    app->APIPass = c.pass;
    EXPECT_EQ(app->ValidateAuthentification(), c.valid) << c.login.value_or("<none>") << "/" << c.pass.value_or("<none>");
  }
}

TEST_F(AppTest, GetCityByIdTakesTheFirstMatchInListOrder) {
  newApp();
  auto a = cityRecord({.id = 5, .dbName = "a"});
  auto b = cityRecord({.id = 5, .dbName = "b"});
  // Two cities share id 5; the lookup must return the earlier one, a, and an id absent from the
  // list gives null.
  app->CityArray = {cityRecord({.id = 1}), a, b};
  EXPECT_EQ(app->GetCityById(5), a);
  EXPECT_EQ(app->GetCityById(7), nullptr);
}

TEST_F(AppTest, SetCityResetsThePhoneScreensAndControllers) {
  // One city has a route row and a phone code, the other has neither, so every switch flips what
  // the menu and transport panel show.
  CityFixture withRoutes{.id = 11, .dbName = "routes", .name = "Сбор", .phoneCode = 383, .routes = true};
  CityFixture withoutRoutes{.id = 12, .dbName = "plain", .name = "Тихий", .routes = false};
  makeCityFile(withRoutes);
  makeCityFile(withoutRoutes);
  newApp(kDevicePhone);
  velkorViewController root;
  root.viewDidLoad();
  ASSERT_NE(gMenu, nullptr);
  ASSERT_NE(gTransportViewController, nullptr);

  // The order routes, plain, routes checks the reset in both directions and a return to a city
  // that was opened before.
  for (const auto* fixture : {&withRoutes, &withoutRoutes, &withRoutes}) {
    SCOPED_TRACE(fixture->dbName);
    auto city = cityRecord(*fixture);
    // The list name and GpsZone are set here so the checks can tell which values SetCity reads
    // from the city's database (name, phone code, routes) and which it keeps from the record
    // (GpsZone, passed on to the map controller).
    city->Name = "из списка";
    city->GpsZone = fixture->routes ? "45" : "44";
    // Both points and both fields are filled before each switch, so their reset is visible.
    auto first = std::make_shared<CheckPointItem>();
    first->type = CheckPointItem::kHouse;
    first->Name = "Дом";
    gTransportController->FirstPointItem = first;
    gTransportController->SecondPointItem = std::make_shared<CheckPointItem>();
    gTransportViewController->FirstPoint->setText("улица");
    gTransportViewController->SecondPoint->setText("остановка");
    int reloads = gTransportViewController->BusSearchResultTable->reloadCount();

    app->SetCity(city);

    EXPECT_EQ(app->CurrentCity, city);
    ASSERT_NE(gCityDB, nullptr);
    EXPECT_EQ(gCityDB->dbpath(), docs.file(fixture->dbName + ".db3"));
    EXPECT_EQ(city->Name, fixture->name);  // loaded from the city's own database
    EXPECT_EQ(city->PhoneCode, fixture->phoneCode);
    EXPECT_EQ(city->TransportExist, fixture->routes);
    EXPECT_EQ(gMenu->CityName->titleForState(platform::UIControlStateNormal), fixture->name);
    EXPECT_EQ(gMenu->PathButton->isEnabled(), fixture->routes);
    EXPECT_EQ(gTransportViewController->FirstPoint->text(), kHere);
    EXPECT_EQ(gTransportViewController->SecondPoint->text(), "");
    // Reloaded by the switch itself, and again by the transport controller's reset now that the
    // panel is its screen.
    EXPECT_GT(gTransportViewController->BusSearchResultTable->reloadCount(), reloads);
    ASSERT_TRUE(gTransportController->FirstPointItem);
    // The start point is replaced by a new current-position item with an empty name, and the end
    // point is cleared.
    EXPECT_NE(gTransportController->FirstPointItem, first);
    EXPECT_EQ(gTransportController->FirstPointItem->type, CheckPointItem::kCurrentPosition);
    EXPECT_EQ(gTransportController->FirstPointItem->Name, "");
    EXPECT_FALSE(gTransportController->SecondPointItem);
    EXPECT_EQ(gMapController->GpsZone, city->GpsZone);
  }

  // Without a first point (a swap with an empty end) the start becomes the current position too,
  // as its field then reads.
  gTransportController->FirstPointItem.reset();
  app->SetCity(cityRecord(withoutRoutes));
  ASSERT_TRUE(gTransportController->FirstPointItem);
  EXPECT_EQ(gTransportController->FirstPointItem->type, CheckPointItem::kCurrentPosition);
  EXPECT_EQ(gTransportViewController->FirstPoint->text(), kHere);
}

TEST_F(AppTest, SetCityResetsTheTabletScreen) {
  CityFixture c{.id = 3, .dbName = "tab", .name = "Планшет"};
  makeCityFile(c);
  newApp(kDeviceTablet);
  velkorViewController_iPad root;
  root.viewDidLoad();
  ASSERT_EQ(gMainVC_iPad, &root);
  // A non-first segment and filled fields, so that SetCity's return to segment 0, the
  // current-position start and an empty end can be seen.
  root.ChangeSearchControl->setselectedSegmentIndex(2);
  root.FirstPoint->setText("дом");
  root.SecondPoint->setText("вокзал");
  const int reloads = root.BusSearchResultTable->reloadCount();

  app->SetCity(cityRecord(c));

  EXPECT_EQ(root.ChangeSearchControl->selectedSegmentIndex(), 0);
  EXPECT_GT(root.BusSearchResultTable->reloadCount(), reloads);
  EXPECT_EQ(root.FirstPoint->text(), kHere);
  EXPECT_EQ(root.SecondPoint->text(), "");
  EXPECT_EQ(app->CurrentCity->Name, "Планшет");
}

// A city that cannot be opened changes nothing: the previous city, its connection and the screens stay.
TEST_F(AppTest, ACityThatCannotBeOpenedKeepsThePreviousCity) {
  CityFixture good{.id = 1, .dbName = "good", .name = "Хороший", .routes = true};
  makeCityFile(good);
  // A directory with a database file's name exists but cannot be opened as a database.
  ASSERT_TRUE(platform::makeDirectories(docs.file("folder.db3")));  // exists, but no database opens there
  // SQLite "opens" any file: these only fail once read.
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("text.db3"), "This is no database, only some text.\n"));
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("empty.db3"), ""));
  // A real city database whose version table is left empty.
  makeCityFile({.id = 3, .dbName = "noversion", .name = "Без версии", .version = std::nullopt});
  newApp(kDevicePhone);
  velkorViewController root;
  root.viewDidLoad();
  auto current = cityRecord(good);
  app->SetCity(current);
  ASSERT_EQ(app->CurrentCity, current);
  // Kept so each failed switch can be checked to leave the same connection in place.
  SQDB* db = gCityDB;

  // Each bad name fails in its own way: opening fails, the file is absent, the name leaves the
  // Documents folder, the name is empty, the content is not a database, the file is empty, or the
  // version row is absent.
  struct Case {
    const char* dbName;
    const char* why;
  } cases[] = {{"folder", "open fails"},
               {"missing", "no file"},
               {"../good", "name leaves the folder"},
               {"", "no name"},
               {"text", "not a database"},
               {"empty", "an empty file"},
               {"noversion", "a database without a version row"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    auto other = cityRecord({.id = 2, .dbName = c.dbName, .name = "Другой"});
    // A fresh end point before each attempt: a failed SetCity that still reset the controllers
    // would clear it.
    gTransportController->SecondPointItem = std::make_shared<CheckPointItem>();
    app->SetCity(other);
    EXPECT_EQ(app->CurrentCity, current);
    EXPECT_EQ(gCityDB, db);
    EXPECT_TRUE(gTransportController->SecondPointItem) << "controllers were reset";
    EXPECT_EQ(gMenu->CityName->titleForState(platform::UIControlStateNormal), "Хороший");
    EXPECT_TRUE(gMenu->PathButton->isEnabled());
    // The previous connection still answers.
    EXPECT_EQ(gCityDB->getIntEntry("SELECT count(*) FROM map_city"), 1);
  }
  // A failed open of an absent file must not leave a new empty file behind.
  EXPECT_FALSE(platform::fileExists(docs.file("missing.db3"))) << "opening created an empty city file";
}

}  // namespace
