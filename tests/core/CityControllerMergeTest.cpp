/*
 * Drives CityController::MergeUpdateDatabase on two SQLite files, a city and an update, and checks
 * its stats and the city afterwards. Rows of the update's tables named in the list are copied into
 * the city's tables, and the update's own version row replaces the city's. Statements stored in
 * the update's deleting table run only if each one is a single DELETE or UPDATE on a listed table.
 * An update with any row that cannot go in is not committed, leaving the city's rows and file
 * bytes as before, with no transaction left open.
 */
#include <gtest/gtest.h>

#include "citykit/CitySchema.h"
#include "core/CityController.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace {

// Cameras exists in the city file but is not listed here, so statements on it are refused.
const std::vector<std::string> kTables = {"db_branch", "dv_stops", "version"};

// One stored statement, and whether the merge is to run it.
struct Statement {
  const char* sql;
  bool runs;
};

TEST(UpdateMerge, DeletingStatementsPassOnlyAsOneDeleteOrUpdateOnAMergedTable) {
  platform::TempDir tmp;
  // createCityDatabase makes both files with the tables used here; the update also gets
  // kUpdateSchemaSQL, which holds the deleting table filled below.
  auto city = citykit::createCityDatabase(tmp.file("city.db3"));
  auto update = citykit::createCityDatabase(tmp.file("1.db3"));
  ASSERT_TRUE(city && update);
  ASSERT_TRUE(update->executeSimpleQuery(citykit::kUpdateSchemaSQL));
  for (int id = 1; id <= 6; ++id)
    ASSERT_TRUE(city->executeQuery("INSERT INTO db_branch VALUES (?1, ?2, 1)", {Value(id), Value(id == 2 ? "bravo" : "firm")}));
  ASSERT_TRUE(city->executeQuery("INSERT INTO dv_stops (id, name) VALUES (7, 'Вокзал')"));
  ASSERT_TRUE(city->executeQuery("INSERT INTO Cameras VALUES (1, 'cam', 0, 0)"));
  ASSERT_TRUE(city->executeQuery("INSERT INTO version VALUES ('1', 1)"));

  // Four statements pass, which shows that a subquery inside a DELETE is allowed. Every other
  // entry is refused: another kind of statement, a table outside kTables or sqlite_master, a
  // second statement after ';', a call to load_extension or readfile, a column that does not
  // exist, REPLACE, or a DELETE opened by WITH.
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
  // stats counts the statements that ran and those refused, and committed says whether the whole
  // merge went in.
  auto stats = CityController::MergeUpdateDatabase(city->db(), update->db(), kTables);
  EXPECT_TRUE(stats.committed);
  int expectRun = 0, expectRefused = 0;
  // That makes four to run and fourteen to refuse.
  for (const auto& s : statements) (s.runs ? expectRun : expectRefused)++;
  EXPECT_EQ(stats.deletesRun, expectRun);
  EXPECT_EQ(stats.deletesRefused, expectRefused);
  for (const auto& s : statements) {
    if (!s.runs) {
      // Each refused statement is logged with its full text.
      EXPECT_TRUE(log.contains(s.sql)) << "not logged as refused: " << s.sql;
    }
  }

  auto ids = city->resultsOfQueryArray("SELECT id_branch, name FROM db_branch ORDER BY id_branch");
  // Ids 1 and 2 went by the two DELETEs, while 4, 5 and 6, targets only of refused statements,
  // stay.
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_EQ(ids[0][0].asInt(), 3);
  // The UPDATE uppercased id 3's "firm".
  EXPECT_EQ(ids[0][1].asText(), "FIRM");
  EXPECT_EQ(ids[1][0].asInt(), 4);
  EXPECT_EQ(ids[2][0].asInt(), 5);
  EXPECT_EQ(ids[3][0].asInt(), 6);
  EXPECT_EQ(city->resultsOfQueryArray("SELECT * FROM dv_stops").size(), 0u);
  EXPECT_EQ(city->resultsOfQueryArray("SELECT * FROM Cameras").size(), 1u);
  EXPECT_EQ(city->resultsOfQueryArray("SELECT * FROM version").size(), 1u);  // no version rows in the update
  // Neither ATTACH nor VACUUM INTO made a file, in the temp dir or the working directory.
  EXPECT_FALSE(platform::fileExists(tmp.file("attached.db3")));
  EXPECT_FALSE(platform::fileExists(tmp.file("copy.db3")));
  EXPECT_FALSE(platform::fileExists("attached.db3"));
  EXPECT_FALSE(platform::fileExists("copy.db3"));
}

// The city of these cases: a few firms and its version row, in tables with the constraints a city
// file may have.
const char* const kCitySQL =
    "CREATE TABLE db_branch (id_branch INTEGER PRIMARY KEY, name TEXT NOT NULL, priority INTEGER);"
    "CREATE TABLE db_email (id_service INTEGER, email TEXT);"
    "CREATE TABLE version (ver TEXT, rev INTEGER);"
    "INSERT INTO db_branch VALUES (1, 'old', 0), (2, 'kept', 0);"
    "INSERT INTO version VALUES ('1', 1);";

// Gathers every row of kCitySQL's three tables in a fixed order, each tagged with its table's
// letter, so one comparison covers the whole city; version rows get an extra NULL column.
std::vector<SQArrayRow> allRows(SQDB& db) {
  auto rows = db.resultsOfQueryArray("SELECT 'b', * FROM db_branch ORDER BY id_branch");
  for (auto& r : db.resultsOfQueryArray("SELECT 'e', * FROM db_email ORDER BY rowid")) rows.push_back(r);
  for (auto& r : db.resultsOfQueryArray("SELECT 'v', *, NULL FROM version ORDER BY rowid")) rows.push_back(r);
  return rows;
}

// Each update holds one row that cannot go into the city: a version row with three columns, a firm
// with a NULL name after two good ones, a db_email row with three columns, or a row for
// map_street, which the city lacks.
TEST(UpdateMerge, AnUpdateThatDoesNotFitWholeLeavesTheCityAsItWas) {
  struct Case {
    const char* why;
    const char* updateSQL;
  } cases[] = {
      {"the version table has a column too many",
       "CREATE TABLE db_branch (id_branch INTEGER, name TEXT, priority INTEGER);"
       "INSERT INTO db_branch VALUES (1, 'replaced', 1);"
       "CREATE TABLE version (ver TEXT, rev INTEGER, extra TEXT);"
       "INSERT INTO version VALUES ('2', 1, 'x');"},
      {"a row breaks a constraint after others were copied",
       "CREATE TABLE db_branch (id_branch INTEGER, name TEXT, priority INTEGER);"
       "INSERT INTO db_branch VALUES (1, 'replaced', 1), (3, 'third', 1), (4, NULL, 1);"
       "CREATE TABLE version (ver TEXT, rev INTEGER);"
       "INSERT INTO version VALUES ('2', 1);"},
      {"a table has a column too many",
       "CREATE TABLE db_email (id_service INTEGER, email TEXT, extra TEXT);"
       "INSERT INTO db_email VALUES (1, 'a@b', 'x');"
       "CREATE TABLE version (ver TEXT, rev INTEGER);"
       "INSERT INTO version VALUES ('2', 1);"},
      {"a table the city does not have",
       "CREATE TABLE map_street (id_street INTEGER, name TEXT);"
       "INSERT INTO map_street VALUES (1, 'Ленина');"
       "CREATE TABLE version (ver TEXT, rev INTEGER);"
       "INSERT INTO version VALUES ('2', 1);"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    platform::TempDir tmp;
    SQDB city, update;
    ASSERT_TRUE(city.openPath(tmp.file("c.db3")) && update.openPath(tmp.file("u.db3")));
    ASSERT_TRUE(city.executeSimpleQuery(kCitySQL));
    ASSERT_TRUE(update.executeSimpleQuery(c.updateSQL));
    auto before = allRows(city);
    // The file's bytes are kept to show that not a byte of it changed.
    auto bytes = platform::readFile(tmp.file("c.db3"));
    platform::LogCapture log;
    auto stats = CityController::MergeUpdateDatabase(city.db(), update.db(),
                                                     {"db_branch", "db_email", "map_street", "version"});
    EXPECT_FALSE(stats.committed);
    EXPECT_EQ(stats.rowsFailed, 1);
    // sqlite3_get_autocommit is non-zero only outside a transaction, so the failed merge left none
    // open.
    EXPECT_TRUE(sqlite3_get_autocommit(city.db())) << "the transaction is left open";
    // Rows copied before the failing one, such as firms 1 and 3 in the second case, are gone
    // again.
    EXPECT_EQ(allRows(city), before);
    EXPECT_EQ(platform::readFile(tmp.file("c.db3")), bytes);
    EXPECT_EQ(city.getStringEntry("SELECT ver FROM version"), "1");
  }
}

// The update replaces firm 1 by its key, adds firm 3 and leaves firm 2, and its version '2' row
// takes the place of the city's '1'.
TEST(UpdateMerge, TheVersionRowIsReplacedByTheUpdatesOwn) {
  platform::TempDir tmp;
  SQDB city, update;
  ASSERT_TRUE(city.openPath(tmp.file("c.db3")) && update.openPath(tmp.file("u.db3")));
  ASSERT_TRUE(city.executeSimpleQuery(kCitySQL));
  ASSERT_TRUE(update.executeSimpleQuery(
      "CREATE TABLE db_branch (id_branch INTEGER, name TEXT, priority INTEGER);"
      "INSERT INTO db_branch VALUES (1, 'replaced', 1), (3, 'third', 1);"
      "CREATE TABLE version (ver TEXT, rev INTEGER);"
      "INSERT INTO version VALUES ('2', 1);"));
  auto stats = CityController::MergeUpdateDatabase(city.db(), update.db(), {"db_branch", "version"});
  EXPECT_TRUE(stats.committed);
  // Three rows were copied: two firms and the version row.
  EXPECT_EQ(stats.rowsCopied, 3);
  EXPECT_EQ(stats.rowsFailed, 0);
  auto rows = city.resultsOfQueryArray("SELECT id_branch, name FROM db_branch ORDER BY id_branch");
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0][1].asText(), "replaced");
  EXPECT_EQ(rows[1][1].asText(), "kept");
  EXPECT_EQ(rows[2][1].asText(), "third");
  auto version = city.resultsOfQueryArray("SELECT ver, rev FROM version");
  // Only one version row remains, because the old one was removed rather than kept beside the new.
  ASSERT_EQ(version.size(), 1u);
  EXPECT_EQ(version[0][0].asText(), "2");
}

}  // namespace
