#pragma once
// A whole application on a temporary Documents folder with city databases made by citykit, and the
// main run loop on its virtual clock. Each test gets a fresh application; nothing leaks between tests.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "citykit/CitySchema.h"
#include "core/Application.h"
#include "core/City.h"
#include "core/Globals.h"
#include "platform/base/Files.h"
#include "platform/runloop/RunLoop.h"

struct CityFixture {
  int id = 1;
  std::string dbName = "city1";
  std::string name = "Город";
  int phoneCode = 0;
  bool routes = false;
  // The version row; none leaves the version table empty.
  std::optional<std::pair<std::string, int>> version = std::make_pair(std::string("1.0"), 1);
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::setDocumentsPath(docs.path());
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(true);
  }
  void TearDown() override {
    app.reset();
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(false);
    platform::setDocumentsPath("");
  }

  // Writes the city's database into the Documents folder.
  void makeCityFile(const CityFixture& c) {
    std::string path = docs.file(c.dbName + ".db3");
    auto db = citykit::createCityDatabase(path);
    if (!db) {
      // Until the full-text tokenizer is registered the full schema cannot be made; these are the
      // tables the application itself reads.
      platform::removeFile(path);
      db = std::make_unique<SQDB>();
      ASSERT_TRUE(db->openPath(path));
      ASSERT_TRUE(db->executeSimpleQuery(
          "CREATE TABLE version (ver TEXT, rev INTEGER);"
          "CREATE TABLE map_city (id_city INTEGER, name TEXT, phonecode INTEGER);"
          "CREATE TABLE map_adress (id_adress INTEGER, id_street INTEGER, id_city INTEGER, id_district INTEGER,"
          " id_subdistrict INTEGER, type INTEGER);"
          "CREATE TABLE Cameras (id INTEGER, name TEXT, x REAL, y REAL);"
          "CREATE TABLE dv_routes (id, name, stops, direction, str_the_geom);"));
    }
    if (c.version) {
      ASSERT_TRUE(db->executeQuery("INSERT INTO version (ver, rev) VALUES (?1, ?2)",
                                   {Value(c.version->first), Value(c.version->second)}));
    }
    ASSERT_TRUE(db->executeQuery("INSERT INTO map_city (id_city, name, phonecode) VALUES (?1, ?2, ?3)",
                                 {Value(c.id), Value(c.name), Value(c.phoneCode)}));
    if (c.routes) {
      ASSERT_TRUE(db->executeQuery(
          "INSERT INTO dv_routes (id, name, stops, direction, str_the_geom) VALUES (1, '1', '', 0, '')"));
    }
  }

  static CityPtr cityRecord(const CityFixture& c) {
    auto city = std::make_shared<City>();
    city->idnum = c.id;
    city->Name = c.name;
    city->DBName = c.dbName;
    return city;
  }

  void newApp(int device = kDevicePhone) {
    app.reset();
    app = std::make_unique<Application>(device);
  }

  platform::TempDir docs;
  std::unique_ptr<Application> app;
};
