/*
 * Exercises the city catalogue of CityController: parsing the server's '!'-separated list, the
 * progress text, merging records into the application's CityArray, and what a finished or failed
 * load does to the screen, the alerts and config.dat. The CatalogTest fixture supplies the
 * application, a fake screen, the served replies and loadList, which serves a list and waits for
 * its result, while requested() records the URLs fetched in order. Later cases shape the served
 * reply's speed and length to reach the rate floor and the size cap. The last cases pick cells,
 * including a city whose file another process holds locked.
 */
#include "core/CityControllerFixture.h"
#include "core/SQLiteExtensions.h"
#include "support/CityWriter.h"

namespace {

// Each record is five '|'-separated fields, id, name, file name, version and zone, closed by '!';
// the newlines around records do not stop the record before them from parsing. Of the sixteen
// records only 5, 6, 9, 13, 15, 16, 17 and 18 survive, kept in list order.
TEST(CityList, ParsingKeepsWellFormedRecordsOnly) {
  platform::LogCapture log;
  auto records = CityController::ParseCityList(
      "5|Город|city5|12|37!"
      "6|Село|city6|3.1-b|1!\n"
      "7|bad|x|1!"            // four fields
      "8|Зло|../evil|1|5!"    // a name that leads out
      "9|Зона|city9|1|61!"    // no such zone: the city stays, in the default zone
      "10|Путь|a/b|1|5!"
      "11|Версия|city11|../1|5!"
      "0|Ноль|city0|1|5!"
      "x|Буквы|cityx|1|5!"
      "12|Скрытый|.hidden|1|5!"
      "13|Зона|city13|1|3a!"
      "14||city14|1|5!"
      "15|Юг|city15|1|44S!"
      "16|Север|city16|1|37N!"
      "17|Пусто|city17|1|!"
      "18|Проекция|city18|1|37 +proj=merc!"
      "\n");
  ASSERT_EQ(records.size(), 8u);
  EXPECT_EQ(records[0].id, 5);
  EXPECT_EQ(records[0].Name, "Город");
  EXPECT_EQ(records[0].DBName, "city5");
  EXPECT_EQ(records[0].NewVersion, "12");
  EXPECT_EQ(records[0].GpsZone, "37");
  EXPECT_EQ(records[1].NewVersion, "3.1-b");
  EXPECT_EQ(records[1].GpsZone, "1");
  // Records 9, 13, 17 and 18 carry zones that are not UTM ones (61, 3a, an empty field, text after
  // the number) and get "46"; a letter suffix, as in 44S or 37N, is kept.
  const std::pair<int, const char*> zones[] = {{9, "46"}, {13, "46"}, {15, "44S"}, {16, "37N"}, {17, "46"}, {18, "46"}};
  for (size_t i = 0; i < std::size(zones); ++i) {
    EXPECT_EQ(records[i + 2].id, zones[i].first);
    EXPECT_EQ(records[i + 2].GpsZone, zones[i].second) << records[i + 2].id;
  }
  // Skipped are 7 (four fields), 8 and 10 (a name with ../ or /), 11 (a version with ../), 0 (a
  // zero id), x (a non-numeric id), 12 (a name starting with a dot) and 14 (an empty name), eight
  // in all.
  EXPECT_EQ(log.count("skipped"), 8u);
  EXPECT_EQ(log.count("is not a UTM zone"), 4u);
}

// Sizes are shown in units of 1048576 bytes with one decimal: 3145728 bytes is 3.0, 10485760 is
// 10.0 and 524288 is 0.5.
TEST(CityList, ProgressTextInMegabytes) {
  EXPECT_EQ(CityController::ProgressMessage("Город", 3145728, 10485760),
            "Загрузка данных города Город\n\n3.0 / 10.0 Мбайт");
  EXPECT_EQ(CityController::ProgressMessage("X", 0, 524288), "Загрузка данных города X\n\n0.0 / 0.5 Мбайт");
}

TEST_F(CatalogTest, ListMergeAppendsNewCitiesAndLaterOnlyUpdatesTheirFields) {
  // city5.db3 carries version 12, the same version the list names, so city 5 needs no download.
  cityDatabase(docs.file("city5.db3"), "12");
  // A city file of another format revision is removed by the check.
  {
    // The handle lives only in this block, so it is gone before the list checks the file.
    auto db = cityDatabase(docs.file("city6.db3"), "3");
    ASSERT_TRUE(db->executeSimpleQuery("UPDATE version SET rev = 2"));
  }
  platform::LogCapture log;
  // Records 7 and 8 are dropped, leaving two cities.
  ASSERT_TRUE(loadList("5|Город|city5|12|37!6|Село|city6|3|38!7|bad|x|1!8|Зло|../evil|1|5!"));
  ASSERT_EQ(app->CityArray.size(), 2u);
  CityPtr c5 = app->GetCityById(5);
  ASSERT_TRUE(c5);
  EXPECT_EQ(c5->Name, "Город");
  EXPECT_EQ(c5->DBName, "city5");
  EXPECT_EQ(c5->NewVersion, "12");
  EXPECT_EQ(c5->GpsZone, "37");
  // version comes from the file on disk and NewVersion from the list; NeedUpate is set where they
  // differ, and for city 6, whose file is gone.
  EXPECT_EQ(c5->version, "12");
  EXPECT_FALSE(c5->NeedUpate);
  CityPtr c6 = app->GetCityById(6);
  ASSERT_TRUE(c6);
  EXPECT_TRUE(c6->NeedUpate);
  EXPECT_FALSE(platform::fileExists(docs.file("city6.db3")));
  EXPECT_TRUE(log.contains("skipped"));
  // Loading the list fetched nothing but the list itself, no city archive.
  EXPECT_EQ(requested(), std::vector<std::string>{"update2.php?t=1"});
  EXPECT_GE(screen.reloads, 1);
  EXPECT_TRUE(screen.touches);
  EXPECT_TRUE(screen.backHidden);  // no city selected yet
  EXPECT_FALSE(platform::networkActivityIndicatorVisible());
  // The receive buffer is emptied once the list is merged.
  EXPECT_TRUE(controller()->Data.empty());

  // The same city again: the record is updated in place, nothing is appended.
  ASSERT_TRUE(loadList("5|Новый Город|city5|13|40!"));
  ASSERT_EQ(app->CityArray.size(), 2u);
  EXPECT_EQ(app->GetCityById(5), c5);
  EXPECT_EQ(c5->Name, "Новый Город");
  EXPECT_EQ(c5->NewVersion, "13");
  EXPECT_EQ(c5->GpsZone, "40");
  // The installed file is still version 12 while the list now names 13, so city 5 now needs an
  // update.
  EXPECT_EQ(c5->version, "12");
  EXPECT_TRUE(c5->NeedUpate);
  EXPECT_TRUE(alertTexts.empty());
}

// A list load writes config.dat only when a city is current: the first load leaves it absent, and
// the one after SetCity writes it.
TEST_F(CatalogTest, ListSavesTheConfigurationOnceACityIsSelected) {
  cityDatabase(docs.file("city5.db3"), "12");
  ASSERT_TRUE(loadList("5|Город|city5|12|37!"));
  EXPECT_FALSE(platform::fileExists(docs.file("config.dat")));
  app->SetCity(app->GetCityById(5));
  ASSERT_TRUE(app->CurrentCity);
  ASSERT_TRUE(loadList("5|Город|city5|12|37!9|Село|city9|1|38!"));
  EXPECT_FALSE(screen.backHidden);
  EXPECT_TRUE(platform::fileExists(docs.file("config.dat")));
}

TEST_F(CatalogTest, ListFailureAlertsOnlyWhenNoCityIsKnown) {
  // The server's error page is no list.
  controller()->LoadList();
  // listResults gathers the value each finished load reports; the run loop turns for up to 10
  // seconds until one arrives.
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !listResults.empty(); }, 10));
  EXPECT_FALSE(listResults.back());
  EXPECT_TRUE(app->CityArray.empty());
  // With CityArray empty, the failure shows as a single alert carrying kListFailedText.
  EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kListFailedText});
  auto alert = platform::AlertView::visibleAlerts().front();
  EXPECT_EQ(alert->title(), "VelKor");
  EXPECT_EQ(alert->buttons(), std::vector<std::string>{"ОК"});
  EXPECT_TRUE(screen.touches);
  platform::AlertView::resetAll();

  // With a city already known, the same failure gives no alert and shows the back control.
  auto city = std::make_shared<City>();
  city->idnum = 1;
  city->DBName = "city1";
  app->CityArray.push_back(city);
  // It is hidden first, so the failure is seen to show it again.
  screen.backHidden = true;
  controller()->LoadList();
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return listResults.size() == 2; }, 10));
  EXPECT_FALSE(listResults.back());
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_FALSE(screen.backHidden);
}

// A server trickling the list, never silent for the time-out, is given up by the floor on the rate
// (its window shortened here from the minute) as one that does not answer; a slow list above the
// floor loads however many windows it takes.
TEST_F(CatalogTest, AListBelowTheRateFloorFailsAndASlowOneAboveItLoads) {
  // The floor defaults to 1024 bytes per second over a 60-second window; the half-second window
  // keeps each case short.
  EXPECT_EQ(controller()->TransferFloor.bytesPerSecond, 1024);
  EXPECT_EQ(controller()->TransferFloor.window, 60);
  controller()->TransferFloor.window = 0.5;
  std::string list;
  // The list is at least 4000 bytes of records: at 20 bytes a second that takes 200 seconds, under
  // the floor in every window, while at 3000 it arrives in about 1.3 seconds, some three windows.
  for (int id = 1; list.size() < 4000; ++id)
    list += std::to_string(id) + "|Город " + std::to_string(id) + "|c" + std::to_string(id) + "|1|37!";
  const struct {
    size_t bytesPerSecond;
    bool loads;
  } cases[] = {
      {20, false},   // a byte every 50 ms: the list would take minutes
      {3000, true},  // about three times the floor, over a few windows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytesPerSecond);
    platform::AlertView::resetAll();
    app->CityArray.clear();
    citykit::HttpReply reply = citykit::HttpReply::text(200, list);
    reply.bytesPerSecond = c.bytesPerSecond;
    serve("update2.php?t=1", reply);
    // Counting results from before this load tells its own result apart from those of earlier
    // cases.
    const size_t before = listResults.size();
    controller()->LoadList();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return listResults.size() > before; }, 10));
    EXPECT_EQ(listResults.back(), c.loads);
    // Either way, the loader is released at the end.
    EXPECT_FALSE(controller()->CityListLoader);
    EXPECT_TRUE(screen.touches);
    if (c.loads) {
      // Every record ends in '!' and all are well formed, so the city count equals the count of
      // '!'.
      EXPECT_EQ(app->CityArray.size(), static_cast<size_t>(std::count(list.begin(), list.end(), '!')));
      EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    } else {
      EXPECT_TRUE(app->CityArray.empty());
      EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kListFailedText});
      // An empty list after the failure also shows the empty-list hint.
      EXPECT_EQ(controller()->EmptyListHint(), CityController::kEmptyListHint);
    }
  }
}

// A list past the cap is refused whole, whether its length is announced or only found while it
// arrives: nothing of it is merged, and it fails as a list that could not be loaded.
TEST_F(CatalogTest, AListLargerThanTheCapIsAFailedLoad) {
  // Long names: few records fill the cap, so the list within it at the end loads quickly.
  const std::string longName = "Город с очень длинным названием " + std::string(2000, 'x');
  // The loop stops at the first length past kMaxListBytes, so the list exceeds the cap by less
  // than one record.
  std::string list;
  for (int id = 1; list.size() <= CityController::kMaxListBytes; ++id)
    list += std::to_string(id) + "|" + longName + "|city" + std::to_string(id) + "|2|37!";
  const struct {
    const char* name;
    bool lengthSent;
    bool cityKnown;
  } cases[] = {
      {"length announced, no city known", true, false},
      {"length not announced, no city known", false, false},
      {"length not announced, a city known", false, true},
  };
  // sendLength decides whether the reply announces its length up front, so the refusal is reached
  // both before and during the transfer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::AlertView::resetAll();
    app->CityArray.clear();
    if (c.cityKnown) {
      auto city = std::make_shared<City>();
      city->idnum = 1;
      city->Name = "Старое имя";
      city->DBName = "old";
      app->CityArray.push_back(city);
    }
    citykit::HttpReply reply = citykit::HttpReply::text(200, list);
    reply.sendLength = c.lengthSent;
    serve("update2.php?t=1", reply);
    size_t before = listResults.size();
    controller()->LoadList();
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return listResults.size() > before; }, 20));
    EXPECT_FALSE(listResults.back());
    // The known city keeps its old name: no record of the refused list reached CityArray.
    EXPECT_EQ(app->CityArray.size(), c.cityKnown ? 1u : 0u);
    if (c.cityKnown) {
      EXPECT_EQ(app->CityArray[0]->Name, "Старое имя");
      EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
    } else {
      EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kListFailedText});
    }
    // Comparing capacity rather than size shows that the storage itself was freed, not only
    // cleared.
    EXPECT_EQ(controller()->Data.capacity(), std::string().capacity()) << "the bytes received are let go";
    EXPECT_FALSE(controller()->CityListLoader);
    EXPECT_TRUE(screen.touches);
  }
  // A list within the cap still loads.
  EXPECT_TRUE(loadList(list.substr(0, list.rfind('!', CityController::kMaxListBytes - 1) + 1)));
  // Over a thousand cities shows the whole within-cap part merged.
  EXPECT_GT(app->CityArray.size(), 1000u);
}

// MergeCityList matches each record by id to the first city in the vector with that id and updates
// it; an id with no such city appends a new one.
TEST(CityList, MergeUpdatesTheFirstCityOfAnIdAndAppendsTheRestInListOrder) {
  auto city = [](int id, const char* name) {
    auto c = std::make_shared<City>();
    c->idnum = id;
    c->Name = name;
    return c;
  };
  CityPtr a = city(1, "A"), b = city(2, "B"), again = city(1, "A again");
  std::vector<CityPtr> cities{a, b, again};
  // Record fields, in order: id, Name, DBName, NewVersion, GpsZone.
  CityController::MergeCityList(cities, {{2, "B2", "b", "3", "40"},
                                         {3, "C", "c", "1", "41"},
                                         {1, "A2", "a", "7", "42"},
                                         {3, "C2", "c2", "2", "43"}});
  ASSERT_EQ(cities.size(), 4u);
  // Existing entries keep their places, and the one new city goes at the end.
  EXPECT_EQ(cities[0], a);
  EXPECT_EQ(cities[1], b);
  EXPECT_EQ(cities[2], again);
  EXPECT_EQ(a->Name, "A2");
  EXPECT_EQ(a->DBName, "a");
  EXPECT_EQ(a->NewVersion, "7");
  EXPECT_EQ(a->GpsZone, "42");
  EXPECT_EQ(again->Name, "A again") << "only the first city of an id is the one the list updates";
  EXPECT_EQ(b->Name, "B2");
  EXPECT_EQ(cities[3]->idnum, 3);
  EXPECT_EQ(cities[3]->Name, "C2") << "a later record of the same id updates the city the earlier one added";
  EXPECT_EQ(cities[3]->DBName, "c2");
}

// A cell is chosen only if it reports the city installed; a bare cell leaves the choice, the check
// mark, screen.left and DefaultZoom untouched.
TEST_F(CatalogTest, SelectingACellNeedsAnInstalledCity) {
  cityDatabase(docs.file("city5.db3"), "12");
  ASSERT_TRUE(loadList("5|Город|city5|12|37!6|Село|city6|3|38!"));
  app->DefaultZoom = 4;
  auto bare = std::make_shared<FakeCityCell>();
  controller()->didSelectCityCell(bare, rowOf(6));
  EXPECT_FALSE(app->CurrentCity);
  EXPECT_TRUE(bare->checkHidden);
  EXPECT_EQ(screen.left, 0);
  EXPECT_EQ(app->DefaultZoom, 4);

  auto first = std::make_shared<FakeCityCell>();
  first->installed = true;
  controller()->didSelectCityCell(first, rowOf(5));
  ASSERT_TRUE(app->CurrentCity);
  EXPECT_EQ(app->CurrentCity->idnum, 5);
  EXPECT_FALSE(first->checkHidden);
  // Choosing a city resets the saved zoom and position to -1.
  EXPECT_EQ(app->DefaultZoom, -1);
  EXPECT_EQ(app->DefaultPositionX, -1.0f);
  EXPECT_EQ(screen.left, 1);

  auto second = std::make_shared<FakeCityCell>();
  second->installed = true;
  // Choosing the city again through another cell moves the check mark to that cell.
  controller()->didSelectCityCell(second, rowOf(5));
  EXPECT_TRUE(first->checkHidden);
  EXPECT_FALSE(second->checkHidden);
}

// Choosing a city is the person's ask for it: a file another process holds is waited for once and,
// still held then, told; the choice is not made, and the selector and the city before it stay.
TEST_F(CatalogTest, ChoosingACityAnotherProcessHoldsWaitsForItOnce) {
  cityDatabase(docs.file("city5.db3"), "12");
  // Both cities have files, and city 6's file is made with its own id and name.
  cityDatabase(docs.file("city6.db3"), "3", 6, "Село");
  ASSERT_TRUE(loadList("5|Город|city5|12|37!6|Село|city6|3|38!"));
  auto first = std::make_shared<FakeCityCell>();
  first->installed = true;
  controller()->didSelectCityCell(first, rowOf(5));
  ASSERT_TRUE(app->CurrentCity);
  app->DefaultZoom = 4;
  // The wait is shortened to 300 ms for the test and restored once the alert is in.
  const int wait = velkor::writerWaitMs();
  velkor::setWriterWaitMs(300);
  // The writer opens an exclusive transaction with an uncommitted insert and keeps it open,
  // holding the file.
  testsupport::CityWriter writer(docs.file("city6.db3"), "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'x');");
  ASSERT_TRUE(writer.started());
  auto second = std::make_shared<FakeCityCell>();
  second->installed = true;
  alertTexts.clear();
  controller()->didSelectCityCell(second, rowOf(6));
  // The alert comes once the shortened wait has run out.
  EXPECT_TRUE(platform::RunLoop::main().runUntil([&] { return !alertTexts.empty(); }, 5));
  // The loop turns another half second to show that no further alert follows.
  platform::RunLoop::main().runUntil([] { return false; }, 0.5);  // nothing more is asked
  velkor::setWriterWaitMs(wait);
  EXPECT_EQ(alertTexts, std::vector<std::string>{"Файл города сейчас записывает другая программа. Попробуйте ещё раз, "
                                                 "когда она закончит."});
  // The failed choice changes nothing: city 5 stays current with zoom 4, the first cell keeps its
  // mark and screen.left stays 1.
  EXPECT_EQ(app->CurrentCity->idnum, 5);
  EXPECT_EQ(app->DefaultZoom, 4);
  EXPECT_FALSE(first->checkHidden);
  EXPECT_TRUE(second->checkHidden);
  EXPECT_EQ(screen.left, 1);

  // Once the writer is done the same choice opens the city at once.
  ASSERT_TRUE(writer.finish());
  controller()->didSelectCityCell(second, rowOf(6));
  ASSERT_TRUE(app->CurrentCity);
  EXPECT_EQ(app->CurrentCity->idnum, 6);
  EXPECT_TRUE(first->checkHidden);
  EXPECT_FALSE(second->checkHidden);
  EXPECT_EQ(screen.left, 2);
  // The alert count is still one.
  EXPECT_EQ(alertTexts.size(), 1u);
}

}  // namespace
