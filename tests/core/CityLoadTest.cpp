#include <gtest/gtest.h>

#include "citykit/CitySchema.h"
#include "core/City.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"

namespace {

struct CityDbFixture {
  explicit CityDbFixture(const std::string& setup) {
    db = citykit::createCityDatabase(dir.file("city.db3"));
    if (db && !setup.empty()) ok = db->executeSimpleQuery(setup);
  }
  platform::TempDir dir;
  std::unique_ptr<SQDB> db;
  bool ok = true;
};

}  // namespace

TEST(CityLoad, FillsDetailsAndFlagsFromTheCurrentDatabase) {
  struct Case {
    const char* what;
    const char* setup;
    const char* name;
    int phone, adress;
    bool transport, cameras;
  };
  const Case cases[] = {
      {"full city",
       "INSERT INTO map_city VALUES (7, 'Новосибирск', 383);"
       "INSERT INTO map_adress VALUES (900, 0, 7, 0, 0, 15);"
       "INSERT INTO map_adress VALUES (901, 3, 7, 0, 0, 1);"
       "INSERT INTO map_adress VALUES (902, 0, 8, 0, 0, 15);"
       "INSERT INTO dv_routes (id, name, stops, direction) VALUES (1, '5', '1,2', 0);"
       "INSERT INTO Cameras VALUES (1, 'Площадь', 1.0, 2.0);",
       "Новосибирск", 383, 900, true, true},
      {"no row in map_city keeps the list's name", "INSERT INTO Cameras VALUES (1, 'Мост', 1.0, 2.0);",
       "Из списка", 0, 0, false, true},
      {"no address of type 15, empty Cameras",
       "INSERT INTO map_city VALUES (7, 'Томск', 3822);"
       "INSERT INTO map_adress VALUES (901, 3, 7, 0, 0, 1);"
       "INSERT INTO dv_routes (id, name, stops, direction) VALUES (1, '5', '1,2', 0);",
       "Томск", 3822, 0, true, false},
  };
  for (const auto& c : cases) {
    CityDbFixture f(c.setup);
    ASSERT_TRUE(f.db && f.ok) << c.what;
    City city;
    city.idnum = 7;
    city.Name = "Из списка";
    city.Load(*f.db);
    EXPECT_EQ(city.Name, c.name) << c.what;
    EXPECT_EQ(city.PhoneCode, c.phone) << c.what;
    EXPECT_EQ(city.AdressId, c.adress) << c.what;
    EXPECT_EQ(city.TransportExist, c.transport) << c.what;
    EXPECT_EQ(city.CameraExist, c.cameras) << c.what;
    EXPECT_EQ(city.GpsZone, "46") << c.what;
  }
}

TEST(CityLoad, NewCityHasThePlainInitialValues) {
  City c;
  EXPECT_EQ(c.SizeDownloaded, 0);
  EXPECT_FALSE(c.NeedUpate);
  EXPECT_EQ(c.GpsZone, "46");
  EXPECT_FALSE(c.version.has_value());
  EXPECT_FALSE(c.NewVersion.has_value());
}
