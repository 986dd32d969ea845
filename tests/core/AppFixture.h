#pragma once
// A whole application on a temporary Documents folder with city databases made by citykit, and the
// main run loop on its virtual clock. Each test gets a fresh application; nothing leaks between tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "citykit/CitySchema.h"
#include "application/Application.h"
#include "core/City.h"
#include "application/Globals.h"
#include "core/SQDB.h"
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

  // Writes the city's database into the Documents folder (the one set now).
  void makeCityFile(const CityFixture& c) {
    std::string path = platform::joinPath(platform::documentsPath(), c.dbName + ".db3");
    std::error_code ec;
    std::filesystem::copy_file(emptyCityFile(), path, std::filesystem::copy_options::overwrite_existing, ec);
    ASSERT_FALSE(ec) << ec.message();
    auto db = std::make_unique<SQDB>();
    ASSERT_TRUE(db->openPath(path));
    // One transaction: one sync to disk instead of one per row.
    ASSERT_TRUE(db->executeSimpleQuery("BEGIN"));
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
    ASSERT_TRUE(db->executeSimpleQuery("COMMIT"));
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

  // A city database with every table and no rows, made once per run: making the schema is slow.
  static const std::string& emptyCityFile() {
    static platform::TempDir folder;
    static const std::string path = [] {
      std::string p = folder.file("empty.db3");
      EXPECT_TRUE(citykit::createCityDatabase(p)) << "citykit could not make a city database";
      return p;
    }();
    return path;
  }

  platform::TempDir docs;
  std::unique_ptr<Application> app;
};
