#pragma once
// A small city for the query layer: a few stops and routes, two cities' addresses, a rubric tree,
// one firm with three offices and 25 cafés for paging. Built through citykit so the full-text tables
// use the city files' tokenizer. Values go in with the storage classes the queries expect: ids as
// integers, dv_stops.uuoid as text.

#include <gtest/gtest.h>

#include <string>

#include "citykit/CitySchema.h"
#include "core/SQDB.h"
#include "core/SearchClass.h"
#include "platform/base/Files.h"

namespace searchfixture {

inline void insert(SQDB& db, const std::string& table, const SQParams& values) {
  std::string sql = "INSERT INTO " + table + " VALUES (";
  for (size_t i = 0; i < values.size(); ++i) sql += i ? ",?" : "?";
  ASSERT_TRUE(db.executeQuery(sql + ")", values)) << table;
}

// Address ids used by the tests.
enum : int {
  kLenina9 = 1000,      // улица Ленина 9, city 1, two firms' offices
  kLenina10 = 1001,     // улица Ленина 10 (д. 10 корп. 1)
  kLeninaStreet = 1002, // the street's own record (no building)
  kAbrikos2 = 1003,     // улица Абрикосовая 2, city 2
  kNoName5 = 1004,      // a house on a street with an empty name
  kCityRecord = 1005,   // the city's own record (type 15)
  kSadovaya5 = 1006,    // Садовая улица 5, district "Ленинский район"
};
enum : int { kFirm = 1, kCafeBase = 300, kCafeCount = 25 };

inline void fill(SQDB& db) {
  ASSERT_TRUE(db.executeSimpleQuery("BEGIN"));
  // Transport. Stop 2's routes end with a comma; stop 4's hold a stray piece; route 1's stops name a
  // stop that does not exist (99).
  insert(db, "dv_stops", {1, "Площадь Ленина", 100.0, 200.0, 29, "501", "1,2", ""});
  insert(db, "dv_stops", {2, "Ленинский проспект", 150.0, 250.0, 30, "502", "1,3,", ""});
  insert(db, "dv_stops", {3, "Вокзал", 300.0, 300.0, 31, "503", "", ""});
  insert(db, "dv_stops", {4, "Театр", 10.0, 10.0, 29, "504", "2,x,3", ""});
  insert(db, "dv_routes", {1, "5", "1,2,99,3", 0, "1 1,2 2"});
  insert(db, "dv_routes", {2, "5", "3,1", 1, "2 2,1 1"});
  insert(db, "dv_routes", {3, "7", "2,1", 0, "3 3,4 4"});
  insert(db, "dv_routes", {4, "5 экспресс", "4,3", 0, "5 5,6 6"});
  insert(db, "Cameras", {1, "Мост", 10.5, 20.5});
  insert(db, "Cameras", {2, "Вокзал", 30.0, 40.0});

  // Addresses.
  insert(db, "map_street", {10, "улица Ленина"});
  insert(db, "map_street", {11, "улица Абрикосовая"});
  insert(db, "map_street", {12, ""});
  insert(db, "map_street", {13, "Садовая улица"});
  insert(db, "map_house_type", {1, "д."});
  insert(db, "map_house_type", {2, "корп."});
  insert(db, "map_house", {100, "9"});
  insert(db, "map_house", {101, "10"});
  insert(db, "map_house", {102, "2"});
  insert(db, "map_house", {103, "1"});
  insert(db, "map_house", {104, "5"});
  // id_adress, id_street, id_city, id_district, id_subdistrict, type
  insert(db, "map_adress", {kLenina9, 10, 1, 1, 0, 0});
  insert(db, "map_adress", {kLenina10, 10, 1, 1, 0, 0});
  insert(db, "map_adress", {kLeninaStreet, 10, 1, 1, 0, 0});
  insert(db, "map_adress", {kAbrikos2, 11, 2, 2, 0, 0});
  insert(db, "map_adress", {kNoName5, 12, 1, 1, 0, 0});
  insert(db, "map_adress", {kCityRecord, 0, 1, 0, 0, 15});
  insert(db, "map_adress", {kSadovaya5, 13, 1, 4, 5, 0});
  insert(db, "map_building", {kLenina9, 100, 1});
  insert(db, "map_building", {kLenina10, 103, 2});  // written out of type order on purpose
  insert(db, "map_building", {kLenina10, 101, 1});
  insert(db, "map_building", {kAbrikos2, 102, 1});
  insert(db, "map_building", {kNoName5, 104, 1});
  insert(db, "map_building", {kSadovaya5, 104, 1});
  insert(db, "map_guids", {kLenina9, 5000, 7000});
  insert(db, "map_guids", {kLenina10, 5001, 7000});
  insert(db, "map_guids", {kLeninaStreet, 6000, 7000});
  insert(db, "map_guids", {kAbrikos2, 5003, nullptr});
  insert(db, "map_guids", {kNoName5, 5004, nullptr});
  insert(db, "map_guids", {kSadovaya5, 5006, nullptr});
  // Places: house 5000 has its own, house 5001 none; group 4000 has one, and its id is the lower, so
  // it would come first by id.
  insert(db, "HouseInfo", {5000, 110.0, 120.0});
  insert(db, "HouseInfo", {4000, 130.0, 140.0});
  // id_vchar, vchar, obj_type, id_obj, id_city
  insert(db, "db_vchars_adr", {1, "улица Ленина 9", "adress", kLenina9, 1});
  insert(db, "db_vchars_adr", {2, "улица Ленина 10", "adress", kLenina10, 1});
  insert(db, "db_vchars_adr", {3, "улица Ленина", "street", 10, 1});
  insert(db, "db_vchars_adr", {4, "улица Абрикосовая 2", "adress", kAbrikos2, 2});
  insert(db, "db_vchars_adr", {5, "Центральный район", "district", 1, 1});
  insert(db, "db_vchars_adr", {6, "микрорайон Солнечный", "subdistrict", 5, 1});
  insert(db, "db_vchars_adr", {7, "Заречный район", "district", 2, 2});
  insert(db, "db_vchars_adr", {8, "Пустой район", "district", 3, 1});
  insert(db, "db_vchars_adr", {9, "Ленинский район", "district", 4, 1});
  insert(db, "db_vchars_adr", {10, "Садовая улица 5", "adress", kSadovaya5, 1});

  // Rubrics: four at the top, two under "Магазины"; "Банки" has no office.
  insert(db, "db_rub", {1, "Кафе", nullptr});
  insert(db, "db_rub", {2, "Аптеки", nullptr});
  insert(db, "db_rub", {3, "Магазины", nullptr});
  insert(db, "db_rub", {4, "Продукты", 3});
  insert(db, "db_rub", {5, "Одежда", 3});
  insert(db, "db_rub", {6, "Банки", nullptr});
  insert(db, "db_rub", {7, "Кафе | бар", 1});  // "|" is no separator, and the tokenizer finds no word in it
  for (auto [tsv, type, id] : {std::tuple{"кафе", "rub", 1}, {"аптеки", "rub", 2}, {"магазины", "rub", 3},
                               {"продукты", "rub", 4}, {"одежда", "rub", 5}, {"банки", "rub", 6},
                               {"кофейня", "tag", 1}, {"кафе | бар", "rub", 7}, {"аптека здоровье", "branch", kFirm}})
    insert(db, "db_vchars_tsv", {tsv, type, id});

  // The firm "Аптека Здоровье": office 12 (ord 1, no address), 11 (ord 2, Ленина 9), 13 (ord 3,
  // Абрикосовая 2, another city).
  insert(db, "db_branch", {kFirm, "Аптека Здоровье", 5});
  insert(db, "db_office", {11, kFirm, kLenina9, 2});
  insert(db, "db_office", {12, kFirm, nullptr, 1});
  insert(db, "db_office", {13, kFirm, kAbrikos2, 3});
  insert(db, "db_service", {21, 11});
  insert(db, "db_service", {22, 12});
  insert(db, "db_service", {23, 13});
  insert(db, "dbl_office", {2, 11, 2});
  insert(db, "dbl_office", {4, 11, 1});
  insert(db, "dbl_office", {1, 13, 1});
  for (int day = 1; day <= 5; ++day) {
    insert(db, "db_rejime", {21, 540, 1080, day, 1});
    insert(db, "db_rejime", {21, 780, 840, day, 2});
  }
  insert(db, "db_rejime", {21, 0, 0, 6, 3});
  insert(db, "db_rejime", {21, 0, 0, 7, 3});
  for (int day = 1; day <= 7; ++day) insert(db, "db_rejime", {23, 540, 1080, day, 1});
  insert(db, "db_phones", {21, "123456", "p"});
  insert(db, "db_phones", {21, "(495)1234567", "p"});
  insert(db, "db_phones", {21, "12345678901", "p"});
  insert(db, "db_phones", {21, "654321", "f"});
  insert(db, "db_phones", {22, "111", "f"});
  insert(db, "db_email", {21, "info@zdorovie.ru"});
  insert(db, "db_http", {21, "zdorovie.ru"});

  // 25 cafés "Кофейня k" in rubric "Кафе", odd ones at Ленина 9, even ones at Ленина 10.
  for (int k = 1; k <= kCafeCount; ++k) {
    const int id = kCafeBase + k;
    const std::string name = "Кофейня " + std::to_string(k);
    insert(db, "db_branch", {id, name, k % 3});
    insert(db, "db_office", {400 + k, id, k % 2 ? kLenina9 : kLenina10, 1});
    insert(db, "dbl_office", {1, 400 + k, 1});
    insert(db, "db_vchars_tsv", {"кофейня " + std::to_string(k), "branch", id});
  }
  insert(db, "dbl_office", {7, 401, 2});
  ASSERT_TRUE(db.executeSimpleQuery("COMMIT"));
}

// The queries only read, so one file serves every test of the suite; the query layer is handed it.
class SearchCity : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new platform::TempDir;
    db_ = citykit::createCityDatabase(dir_->file("city.db3")).release();
    ASSERT_NE(db_, nullptr);
    fill(*db_);
  }
  static void TearDownTestSuite() {
    delete db_;
    db_ = nullptr;
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { ASSERT_NE(db_, nullptr); }

  static inline platform::TempDir* dir_ = nullptr;
  static inline SQDB* db_ = nullptr;
  SearchClass sc_{[] { return db_; }, {}};
};

}  // namespace searchfixture
