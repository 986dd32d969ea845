#include <gtest/gtest.h>

#include "citykit/CitySchema.h"
#include "core/CityController.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace {

const std::vector<std::string> kTables = {"db_branch", "dv_stops", "version"};

struct Statement {
  const char* sql;
  bool runs;
};

TEST(UpdateMerge, DeletingStatementsPassOnlyAsOneDeleteOrUpdateOnAMergedTable) {
  platform::TempDir tmp;
  auto city = citykit::createCityDatabase(tmp.file("city.db3"));
  auto update = citykit::createCityDatabase(tmp.file("1.db3"));
  ASSERT_TRUE(city && update);
  ASSERT_TRUE(update->executeSimpleQuery(citykit::kUpdateSchemaSQL));
  for (int id = 1; id <= 6; ++id)
    ASSERT_TRUE(city->executeQuery("INSERT INTO db_branch VALUES (?1, ?2, 1)", {Value(id), Value(id == 2 ? "bravo" : "firm")}));
  ASSERT_TRUE(city->executeQuery("INSERT INTO dv_stops (id, name) VALUES (7, 'Вокзал')"));
  ASSERT_TRUE(city->executeQuery("INSERT INTO Cameras VALUES (1, 'cam', 0, 0)"));
  ASSERT_TRUE(city->executeQuery("INSERT INTO version VALUES ('1', 1)"));

  const Statement statements[] = {
      {"DELETE FROM db_branch WHERE id_branch = 1", true},
      {"  delete from db_branch where id_branch in (select id_branch from db_branch where name like 'b%');", true},
      {"UPDATE db_branch SET name = upper(name) WHERE id_branch = 3", true},
      {"DELETE FROM dv_stops WHERE id = 7", true},
      {"ATTACH DATABASE 'attached.db3' AS x", false},
      {"DELETE FROM Cameras", false},
      {"DELETE FROM sqlite_master", false},
      {"PRAGMA writable_schema = 1", false},
      {"DROP TABLE db_branch", false},
      {"INSERT INTO db_branch VALUES (9, 'x', 1)", false},
      {"DELETE FROM db_branch WHERE id_branch = 4; DROP TABLE version", false},
      {"DELETE FROM db_branch WHERE id_branch = 5 AND load_extension('/tmp/x') IS NULL", false},
      {"DELETE FROM db_branch WHERE id_branch = 5 AND readfile('/etc/passwd') IS NULL", false},
      {"VACUUM INTO 'copy.db3'", false},
      {"SELECT * FROM db_branch", false},
      {"DELETE FROM db_branch WHERE no_such_column = 1", false},
      {"REPLACE INTO db_branch VALUES (6, 'x', 1)", false},
      {"WITH t AS (SELECT 6) DELETE FROM db_branch WHERE id_branch IN t", false},
  };
  for (const auto& s : statements) ASSERT_TRUE(update->executeQuery("INSERT INTO deleting VALUES (?1)", {Value(s.sql)}));
  platform::LogCapture log;
  auto stats = CityController::MergeUpdateDatabase(city->db(), update->db(), kTables);
  EXPECT_TRUE(stats.committed);
  int expectRun = 0, expectRefused = 0;
  for (const auto& s : statements) (s.runs ? expectRun : expectRefused)++;
  EXPECT_EQ(stats.deletesRun, expectRun);
  EXPECT_EQ(stats.deletesRefused, expectRefused);
  for (const auto& s : statements) {
    if (!s.runs) {
      EXPECT_TRUE(log.contains(s.sql)) << "not logged as refused: " << s.sql;
    }
  }

  auto ids = city->resultsOfQueryArray("SELECT id_branch, name FROM db_branch ORDER BY id_branch");
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[0][0].asInt(), 3);
  EXPECT_EQ(ids[0][1].asText(), "FIRM");
  EXPECT_EQ(ids[1][0].asInt(), 4);
  EXPECT_EQ(ids[2][0].asInt(), 5);
  EXPECT_EQ(ids[3][0].asInt(), 6);
  EXPECT_EQ(city->resultsOfQueryArray("SELECT * FROM dv_stops").size(), 0u);
  EXPECT_EQ(city->resultsOfQueryArray("SELECT * FROM Cameras").size(), 1u);
  EXPECT_EQ(city->resultsOfQueryArray("SELECT * FROM version").size(), 1u);  // no version rows in the update
  EXPECT_FALSE(platform::fileExists(tmp.file("attached.db3")));
  EXPECT_FALSE(platform::fileExists(tmp.file("copy.db3")));
  EXPECT_FALSE(platform::fileExists("attached.db3"));
  EXPECT_FALSE(platform::fileExists("copy.db3"));
}

TEST(UpdateMerge, RowsThatDoNotFitAreSkippedAndTheRestCommits) {
  platform::TempDir tmp;
  auto city = std::make_unique<SQDB>();
  auto update = std::make_unique<SQDB>();
  ASSERT_TRUE(city->openPath(tmp.file("c.db3")) && update->openPath(tmp.file("u.db3")));
  ASSERT_TRUE(city->executeSimpleQuery(
      "CREATE TABLE db_branch (id_branch INTEGER PRIMARY KEY, name TEXT NOT NULL, priority INTEGER);"
      "CREATE TABLE db_email (id_service INTEGER, email TEXT);"
      "INSERT INTO db_branch VALUES (1, 'old', 0);"));
  ASSERT_TRUE(update->executeSimpleQuery(
      "CREATE TABLE db_branch (id_branch INTEGER, name TEXT, priority INTEGER);"
      "INSERT INTO db_branch VALUES (1, 'replaced', 1), (2, NULL, 1), (3, 'third', 1);"
      "CREATE TABLE db_email (id_service INTEGER, email TEXT, extra TEXT);"  // a column too many
      "INSERT INTO db_email VALUES (1, 'a@b', 'x');"));
  platform::LogCapture log;
  auto stats = CityController::MergeUpdateDatabase(city->db(), update->db(), {"db_branch", "db_email", "map_street"});
  EXPECT_TRUE(stats.committed);
  EXPECT_EQ(stats.rowsCopied, 2);
  EXPECT_EQ(stats.rowsFailed, 2);
  auto rows = city->resultsOfQueryArray("SELECT id_branch, name FROM db_branch ORDER BY id_branch");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][1].asText(), "replaced");
  EXPECT_EQ(rows[1][1].asText(), "third");
  EXPECT_TRUE(log.contains("NOT NULL"));
  EXPECT_TRUE(city->resultsOfQueryArray("SELECT * FROM db_email").empty());
}

}  // namespace
