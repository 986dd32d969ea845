#include <gtest/gtest.h>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/SQDB.h"
#include "core/SQLiteExtensions.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

using platform::LogCapture;
using platform::TempDir;

namespace {

// A database in a temporary Documents folder, opened by name as the application does.
class SQDBTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDocs_ = platform::documentsPath();
    platform::setDocumentsPath(dir_.path());
    ASSERT_TRUE(db_.open("city"));
    ASSERT_TRUE(db_.executeSimpleQuery(
        "CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, n TEXT);"
        "INSERT INTO t VALUES (5000000000, 2.5, 'текст', X'00FF10', NULL);"
        "INSERT INTO t VALUES (NULL, NULL, NULL, NULL, 'второй');"
        "CREATE TABLE empty (x);"));
  }
  void TearDown() override { platform::setDocumentsPath(savedDocs_); }

  TempDir dir_;
  std::string savedDocs_;
  SQDB db_;
};

}  // namespace

TEST_F(SQDBTest, OpenByNameCreatesTheFileInDocuments) {
  EXPECT_EQ(db_.dbpath(), dir_.file("city.db3"));
  EXPECT_TRUE(platform::fileExists(dir_.file("city.db3")));
  SQDB fresh;
  ASSERT_TRUE(platform::makeDirectories(dir_.file("update")));
  EXPECT_TRUE(fresh.open("update/7"));
  EXPECT_TRUE(platform::fileExists(dir_.file("update/7.db3")));
  // The collation is there right after opening.
  EXPECT_TRUE(fresh.executeQuery("SELECT 'а' < 'Б' COLLATE RUSSIAN"));
  EXPECT_EQ(fresh.getIntEntry("SELECT 'а' < 'Б' COLLATE RUSSIAN"), 1);
}

TEST_F(SQDBTest, NamesThatLeaveDocumentsAreRefused) {
  const std::vector<std::string> names = {"../evil", "/etc/passwd", "a/../../b", "..", std::string("x\0y", 3), ""};
  for (const std::string& name : names) {
    LogCapture log;
    SQDB db;
    EXPECT_FALSE(db.open(name)) << name;
    EXPECT_EQ(log.lines().size(), 1u) << name;
  }
  EXPECT_FALSE(platform::fileExists(dir_.file("../evil.db3")));
}

TEST_F(SQDBTest, NullColumnsInBothResultForms) {
  auto dicts = db_.resultsOfQuery("SELECT i, r, s, b, n AS other FROM t ORDER BY rowid");
  ASSERT_EQ(dicts.size(), 2u);
  const SQRow& first = dicts[0];
  EXPECT_EQ(first.size(), 4u);
  EXPECT_EQ(platform::lookup(first, "i").asInt64(), 5000000000);  // kept whole
  EXPECT_EQ(platform::lookup(first, "r").asDouble(), 2.5);
  EXPECT_EQ(platform::lookup(first, "s").text(), "текст");
  EXPECT_EQ(platform::lookup(first, "b").bytes(), (Value::Bytes{0x00, 0xFF, 0x10}));
  EXPECT_FALSE(first.count("other"));
  EXPECT_EQ(dicts[1].size(), 1u);
  EXPECT_EQ(platform::lookup(dicts[1], "other").text(), "второй");  // the alias is the key

  auto rows = db_.resultsOfQueryArray("SELECT i, r, s, b, n FROM t ORDER BY rowid");
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 5u);
  ASSERT_EQ(rows[1].size(), 5u);
  EXPECT_TRUE(rows[0][4].isNull());
  EXPECT_EQ(rows[0][2].text(), "текст");
  for (int c = 0; c < 4; ++c) EXPECT_TRUE(rows[1][c].isNull()) << c;
  EXPECT_EQ(rows[1][4].text(), "второй");
  // Rows can be added to.
  dicts[0]["extra"] = Value(1);
  EXPECT_EQ(dicts[0].size(), 5u);
}

TEST_F(SQDBTest, GettersAnswerSentinelsWhenThereIsNoValue) {
  struct Case {
    const char* sql;
    bool found;
  };
  const Case cases[] = {
      {"SELECT i FROM t WHERE 0", false},
      {"SELECT n FROM t ORDER BY rowid", false},  // a first-row NULL counts as no row
      {"SELECT x FROM empty", false},
      {"SELECT i FROM t ORDER BY rowid", true},
  };
  for (const auto& c : cases) {
    bool found = !c.found;
    if (!c.found) {
      EXPECT_EQ(db_.getIntEntry(c.sql), 2147483647) << c.sql;
      EXPECT_EQ(db_.getFloatEntry(c.sql), 3.4028235e38f) << c.sql;
      EXPECT_EQ(db_.getStringEntry(c.sql, {}, &found), "") << c.sql;
      EXPECT_FALSE(found) << c.sql;
      found = true;
      EXPECT_TRUE(db_.getBlobEntry(c.sql, {}, &found).empty()) << c.sql;
      EXPECT_FALSE(found) << c.sql;
    } else {
      EXPECT_EQ(db_.getIntEntry(c.sql), static_cast<int32_t>(5000000000LL)) << "32-bit reading";
      db_.getStringEntry(c.sql, {}, &found);
      EXPECT_TRUE(found);
    }
  }
  EXPECT_EQ(db_.getFloatEntry("SELECT r FROM t WHERE r IS NOT NULL"), 2.5f);
  EXPECT_EQ(db_.getStringEntry("SELECT s FROM t WHERE s IS NOT NULL"), "текст");
  EXPECT_EQ(db_.getBlobEntry("SELECT b FROM t WHERE b IS NOT NULL"), (Value::Bytes{0x00, 0xFF, 0x10}));
  // Values are bound, not pasted: a quote in the value is just a character.
  EXPECT_EQ(db_.getIntEntry("SELECT COUNT(*) FROM t WHERE s = ?1", {Value("текст' OR '1'='1")}), 0);
  EXPECT_EQ(db_.getIntEntry("SELECT COUNT(*) FROM t WHERE s = ?1", {Value("текст")}), 1);
}

TEST_F(SQDBTest, TableExistsOnlyWithRows) {
  EXPECT_TRUE(db_.doesTableExist("t"));
  {
    LogCapture log;
    EXPECT_FALSE(db_.doesTableExist("empty"));
    EXPECT_TRUE(log.lines().empty());
  }
  LogCapture log;
  EXPECT_FALSE(db_.doesTableExist("missing"));
  EXPECT_TRUE(log.contains("error at: SELECT COUNT(*) as C FROM \"missing\""));
  EXPECT_TRUE(log.contains("no such table: missing"));
  // The name is an identifier, never SQL.
  EXPECT_FALSE(db_.doesTableExist("t; DROP TABLE t"));
  EXPECT_TRUE(db_.doesTableExist("t"));
}

TEST_F(SQDBTest, FailuresAreLoggedWithTheLinesOfEachForm) {
  {
    LogCapture log;
    EXPECT_TRUE(db_.resultsOfQuery("SELEC nonsense").empty());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "error at: SELEC nonsense");
  }
  {
    LogCapture log;
    EXPECT_FALSE(db_.executeQuery("SELEC nonsense"));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("syntax error"), std::string::npos);
  }
  {
    // A step that fails after preparing: the result forms log the code with the text.
    LogCapture log;
    ASSERT_TRUE(db_.executeSimpleQuery("CREATE TABLE u (k UNIQUE); INSERT INTO u VALUES (1);"));
    EXPECT_TRUE(db_.resultsOfQueryArray("INSERT INTO u VALUES (1)").empty());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "error at: INSERT INTO u VALUES (1)");
    EXPECT_EQ(log.lines()[1].rfind("19 ", 0), 0u) << log.lines()[1];
  }
  {
    LogCapture log;
    EXPECT_FALSE(db_.executeSimpleQuery("CREATE TABLE t (x)"));
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0], "error at CREATE TABLE t (x)");
    EXPECT_EQ(log.lines()[1], "table t already exists");
  }
}

TEST_F(SQDBTest, OnlyTheFirstStatementOfATextRuns) {
  EXPECT_TRUE(db_.executeQuery("INSERT INTO empty VALUES (1); INSERT INTO empty VALUES (2);"));
  EXPECT_EQ(db_.getIntEntry("SELECT COUNT(*) FROM empty"), 1);
}

TEST_F(SQDBTest, BusyStatementGivesUpAfterElevenTries) {
  sqlite3* other = nullptr;
  ASSERT_EQ(velkor::openCityDatabase(db_.dbpath().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO empty VALUES (1);", nullptr, nullptr, nullptr), SQLITE_OK);
  // Counts the busy answers without waiting (a handler that answers 0 gives up at once).
  int busyAnswers = 0;
  sqlite3_busy_handler(
      db_.db(), [](void* n, int) { return ++*static_cast<int*>(n), 0; }, &busyAnswers);
  LogCapture log;
  auto started = std::chrono::steady_clock::now();
  auto rows = db_.resultsOfQuery("SELECT i FROM t");
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_TRUE(rows.empty());
  EXPECT_EQ(busyAnswers, 11);
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0], "timeout for query: SELECT i FROM t");
  EXPECT_EQ(log.lines()[1], "database is locked");
  EXPECT_GE(waited, 1.1 - 1e-3);  // eleven sleeps of 0.1 s, each after a busy answer
  EXPECT_LT(waited, 1.2 + 5.0);   // and then it stops

  // Released in time, the same statement goes through.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(350));
    sqlite3_exec(other, "COMMIT;", nullptr, nullptr, nullptr);
  });
  LogCapture quiet;
  EXPECT_EQ(db_.resultsOfQuery("SELECT x FROM empty").size(), 1u);
  releaser.join();
  EXPECT_TRUE(quiet.lines().empty());
  sqlite3_close(other);
}

// A statement that waited its eleven sleeps for another connection's lock is known to have read
// nothing: it is counted, and while a watch lives every later statement is left unrun instead of
// waiting again. A statement that failed for any other reason is no refusal.
TEST_F(SQDBTest, AStatementThatGaveUpForTheLockEndsTheWatchedReading) {
  sqlite3* other = nullptr;
  ASSERT_EQ(velkor::openCityDatabase(db_.dbpath().c_str(), &other), SQLITE_OK);
  int busyAnswers = 0;
  sqlite3_busy_handler(
      db_.db(), [](void* n, int) { return ++*static_cast<int*>(n), 0; }, &busyAnswers);
  std::vector<std::string> told;
  SQDB::setLockRefusalHandler([&](const std::string& path) { told.push_back(path); });
  LogCapture log;
  {
    SQLockWatch watch;
    EXPECT_TRUE(db_.resultsOfQuery("SELEC nonsense").empty());
    EXPECT_TRUE(db_.resultsOfQuery("SELECT x FROM missing").empty());
    EXPECT_FALSE(watch.refused()) << "errors of the statement itself are no lock";
    EXPECT_TRUE(told.empty());

    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE; INSERT INTO empty VALUES (1);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_TRUE(db_.resultsOfQuery("SELECT i FROM t").empty());
    EXPECT_EQ(busyAnswers, 11);
    EXPECT_TRUE(watch.refused());
    EXPECT_TRUE(SQLockWatch::holding());
    EXPECT_EQ(told, std::vector<std::string>{db_.dbpath()});

    // The writer lets go, but this reading has ended: nothing more is asked of the file.
    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK;", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(db_.getIntEntry("SELECT count(*) FROM t"), SQDB::kNoInt);
    EXPECT_FALSE(db_.executeQuery("SELECT 1 FROM t"));
    EXPECT_EQ(busyAnswers, 11) << "a statement after the refusal was run";
    EXPECT_TRUE(log.contains("not run while another process holds the file: SELECT count(*) FROM t"));
    // A flow begun inside the one that was refused reads nothing either, and knows it.
    SQLockWatch inner;
    EXPECT_TRUE(db_.resultsOfQuery("SELECT i FROM t").empty());
    EXPECT_TRUE(inner.refused());
    EXPECT_EQ(told.size(), 4u);
  }
  // The next reading starts afresh.
  EXPECT_FALSE(SQLockWatch::holding());
  SQLockWatch next;
  EXPECT_EQ(db_.getIntEntry("SELECT count(*) FROM t"), 2);
  EXPECT_FALSE(next.refused());
  SQDB::setLockRefusalHandler({});
  sqlite3_close(other);
}
