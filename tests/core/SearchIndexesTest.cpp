// The application's own search indexes: made when a city is opened without them, replaced when the
// collator that ordered them is another, kept (and kept in order) through an incremental update.

#include <gtest/gtest.h>

#include "core/AppFixture.h"
#include "core/CityController.h"
#include "core/SearchClass.h"
#include "core/SearchIndexes.h"
#include "platform/base/Log.h"

using platform::lookup;

namespace {

bool hasIndex(SQDB& db, const std::string& name) {
  bool found = false;
  db.getStringEntry("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?1", {Value(name)}, &found);
  return found;
}

class SearchIndexesInApp : public AppTest {};

}  // namespace

TEST_F(SearchIndexesInApp, OpeningACityGivesItsCopyTheIndexes) {
  CityFixture c;
  makeCityFile(c);
  const std::string path = docs.file(c.dbName + ".db3");
  {
    SQDB db;
    ASSERT_TRUE(db.openPath(path));
    EXPECT_FALSE(SearchIndexes::available(db).firmOrder);
  }
  newApp();
  app->SetCity(cityRecord(c));
  SQDB db;
  ASSERT_TRUE(db.openPath(path));
  const SearchIndexes::Available a = SearchIndexes::available(db);
  EXPECT_TRUE(a.firmOrder);
  EXPECT_TRUE(a.addressMatch);
}

TEST(SearchIndexes, AnOrderMadeByAnotherCollatorIsReplaced) {
  platform::TempDir dir;
  auto db = citykit::createCityDatabase(dir.file("c.db3"));
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->executeSimpleQuery("CREATE INDEX velkor_firm_order_1_2_3_4 ON db_branch (name)"));
  ASSERT_TRUE(SearchIndexes::ensure(*db));
  EXPECT_FALSE(hasIndex(*db, "velkor_firm_order_1_2_3_4"));
  EXPECT_TRUE(hasIndex(*db, SearchIndexes::firmOrderIndex()));
  EXPECT_TRUE(SearchIndexes::available(*db).addressMatch);
}

TEST(SearchIndexes, AFileWithoutTheDirectoryTablesIsLeftAsItIs) {
  platform::TempDir dir;
  SQDB db;
  ASSERT_TRUE(db.openPath(dir.file("other.db3")));
  ASSERT_TRUE(db.executeSimpleQuery("CREATE TABLE db_branch (id_branch INTEGER, name TEXT)"));
  platform::LogCapture log;
  EXPECT_FALSE(SearchIndexes::ensure(db));
  EXPECT_TRUE(log.contains("search indexes"));
  EXPECT_EQ(db.getIntEntry("SELECT count(*) FROM sqlite_master WHERE type = 'index'"), 0);
  EXPECT_FALSE(SearchIndexes::ensureFile(dir.file("missing.db3")));
  EXPECT_FALSE(platform::fileExists(dir.file("missing.db3")));
}

// An update inserts firms through the indexed tables: the indexes stay, and the firms they list are
// in the order the plain statements give.
TEST(SearchIndexes, AnUpdateKeepsThemAndTheirOrder) {
  platform::TempDir dir;
  auto city = citykit::createCityDatabase(dir.file("city.db3"));
  auto update = citykit::createCityDatabase(dir.file("update.db3"));
  ASSERT_TRUE(city && update);
  ASSERT_TRUE(city->executeSimpleQuery(
      "INSERT INTO db_rub VALUES (1, 'Аптеки', NULL); INSERT INTO db_vchars_tsv VALUES ('Аптеки', 'rub', 1);"
      "INSERT INTO db_branch VALUES (10, 'Аптека «Ёлка»', 1); INSERT INTO db_office VALUES (100, 10, NULL, 1);"
      "INSERT INTO dbl_office VALUES (1, 100, 1); INSERT INTO db_vchars_tsv VALUES ('Аптека «Ёлка»', 'branch', 10);"));
  ASSERT_TRUE(SearchIndexes::ensure(*city));
  // Names that sort differently by bytes and by the Russian rules, and equal names of equal priority.
  const char* names[] = {"аптека Ель", "Аптека «Ёж»", "АПТЕКА ЕЖЕВИКА", "Аптека «Ёлка»", "аптека ёлка", "Аптека Ж"};
  ASSERT_TRUE(update->executeSimpleQuery("BEGIN"));
  for (int i = 0; i < 60; ++i) {
    const int id = 20 + i;
    const std::string name = names[i % 6];
    ASSERT_TRUE(update->executeQuery("INSERT INTO db_branch VALUES (?1, ?2, ?3)", {Value(id), Value(name), Value(i % 2)}));
    ASSERT_TRUE(update->executeQuery("INSERT INTO db_office VALUES (?1, ?2, NULL, 1)", {Value(1000 + i), Value(id)}));
    // Rubric rows in an order of their own, so that it decides among equal names.
    ASSERT_TRUE(update->executeQuery("INSERT INTO dbl_office VALUES (1, ?1, 1)", {Value(1000 + (i * 37) % 60)}));
    ASSERT_TRUE(update->executeQuery("INSERT INTO db_vchars_tsv VALUES (?1, 'branch', ?2)", {Value(name), Value(id)}));
  }
  ASSERT_TRUE(update->executeSimpleQuery("COMMIT"));
  const auto stats = CityController::MergeUpdateDatabase(city->db(), update->db(), CityController::MergedTables());
  ASSERT_TRUE(stats.committed);
  EXPECT_EQ(stats.rowsFailed, 0);
  EXPECT_TRUE(SearchIndexes::available(*city).addressMatch);

  SearchClass walking(*city), plain(*city);
  walking.walk = SearchClass::Walk::Always;
  plain.walk = SearchClass::Walk::Never;
  for (const char* what : {"аптека", "Аптеки", "ап"}) {
    for (int page : {0, 1, 2, 3}) {
      const SQRow w = walking.what_where(what, "", page);
      EXPECT_EQ(w, plain.what_where(what, "", page)) << what << " " << page;
      if (page == 0) {
        EXPECT_EQ(lookup(w, "count").asInt(), 21) << what;
      }
    }
  }
}
