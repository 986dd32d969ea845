#include "core/CityControllerFixture.h"

namespace {

TEST(CityList, ParsingKeepsWellFormedRecordsOnly) {
  platform::LogCapture log;
  auto records = CityController::ParseCityList(
      "5|Город|city5|12|37!"
      "6|Село|city6|3.1-b|1!\n"
      "7|bad|x|1!"            // four fields
      "8|Зло|../evil|1|5!"    // a name that leads out
      "9|Зона|city9|1|61!"    // no such zone
      "10|Путь|a/b|1|5!"
      "11|Версия|city11|../1|5!"
      "0|Ноль|city0|1|5!"
      "x|Буквы|cityx|1|5!"
      "12|Скрытый|.hidden|1|5!"
      "13|Зона|city13|1|3a!"
      "14||city14|1|5!"
      "\n");
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, 5);
  EXPECT_EQ(records[0].Name, "Город");
  EXPECT_EQ(records[0].DBName, "city5");
  EXPECT_EQ(records[0].NewVersion, "12");
  EXPECT_EQ(records[0].GpsZone, "37");
  EXPECT_EQ(records[1].NewVersion, "3.1-b");
  EXPECT_EQ(records[1].GpsZone, "1");
  EXPECT_EQ(log.count("skipped"), 10u);
}

TEST(CityList, ProgressTextInMegabytes) {
  EXPECT_EQ(CityController::ProgressMessage("Город", 3145728, 10485760),
            "Загрузка данных города Город\n\n3.0 / 10.0 Мбайт");
  EXPECT_EQ(CityController::ProgressMessage("X", 0, 524288), "Загрузка данных города X\n\n0.0 / 0.5 Мбайт");
}

TEST_F(CatalogTest, ListMergeAppendsNewCitiesAndLaterOnlyUpdatesTheirFields) {
  cityDatabase(docs.file("city5.db3"), "12");
  // A city file of another format revision is removed by the check.
  {
    auto db = cityDatabase(docs.file("city6.db3"), "3");
    ASSERT_TRUE(db->executeSimpleQuery("UPDATE version SET rev = 2"));
  }
  platform::LogCapture log;
  ASSERT_TRUE(loadList("5|Город|city5|12|37!6|Село|city6|3|38!7|bad|x|1!8|Зло|../evil|1|5!"));
  ASSERT_EQ(app->CityArray.size(), 2u);
  CityPtr c5 = app->GetCityById(5);
  ASSERT_TRUE(c5);
  EXPECT_EQ(c5->Name, "Город");
  EXPECT_EQ(c5->DBName, "city5");
  EXPECT_EQ(c5->NewVersion, "12");
  EXPECT_EQ(c5->GpsZone, "37");
  EXPECT_EQ(c5->version, "12");
  EXPECT_FALSE(c5->NeedUpate);
  CityPtr c6 = app->GetCityById(6);
  ASSERT_TRUE(c6);
  EXPECT_TRUE(c6->NeedUpate);
  EXPECT_FALSE(platform::fileExists(docs.file("city6.db3")));
  EXPECT_TRUE(log.contains("skipped"));
  EXPECT_EQ(requested(), std::vector<std::string>{"update2.php?t=1"});
  EXPECT_GE(screen.reloads, 1);
  EXPECT_TRUE(screen.touches);
  EXPECT_TRUE(screen.backHidden);  // no city selected yet
  EXPECT_FALSE(platform::networkActivityIndicatorVisible());
  EXPECT_TRUE(controller()->Data.empty());

  // The same city again: the record is updated in place, nothing is appended.
  ASSERT_TRUE(loadList("5|Новый Город|city5|13|40!"));
  ASSERT_EQ(app->CityArray.size(), 2u);
  EXPECT_EQ(app->GetCityById(5), c5);
  EXPECT_EQ(c5->Name, "Новый Город");
  EXPECT_EQ(c5->NewVersion, "13");
  EXPECT_EQ(c5->GpsZone, "40");
  EXPECT_EQ(c5->version, "12");
  EXPECT_TRUE(c5->NeedUpate);
  EXPECT_TRUE(alertTexts.empty());
}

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
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return !listResults.empty(); }, 10));
  EXPECT_FALSE(listResults.back());
  EXPECT_TRUE(app->CityArray.empty());
  EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kListFailedText});
  auto alert = platform::AlertView::visibleAlerts().front();
  EXPECT_EQ(alert->title(), "VelKor");
  EXPECT_EQ(alert->buttons(), std::vector<std::string>{"ОК"});
  EXPECT_TRUE(screen.touches);
  platform::AlertView::resetAll();

  auto city = std::make_shared<City>();
  city->idnum = 1;
  city->DBName = "city1";
  app->CityArray.push_back(city);
  screen.backHidden = true;
  controller()->LoadList();
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return listResults.size() == 2; }, 10));
  EXPECT_FALSE(listResults.back());
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_FALSE(screen.backHidden);
}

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
  EXPECT_EQ(app->DefaultZoom, -1);
  EXPECT_EQ(app->DefaultPositionX, -1.0f);
  EXPECT_EQ(screen.left, 1);

  auto second = std::make_shared<FakeCityCell>();
  second->installed = true;
  controller()->didSelectCityCell(second, rowOf(5));
  EXPECT_TRUE(first->checkHidden);
  EXPECT_FALSE(second->checkHidden);
}

}  // namespace
