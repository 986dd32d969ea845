// The transaction guard of the install and the update merge, on a city file: what a commit keeps,
// what leaving it uncommitted undoes, and a commit the full storage refuses.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/SQDB.h"
#include "core/SQLiteTransaction.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "support/FailingFileLayer.h"

namespace {

using Begin = SQLiteTransaction::Begin;
using testsupport::FailingFileLayer;

enum class End {
  Commit,
  LeaveUncommitted,
  EndedByDatabase,  // the transaction is rolled back behind the guard's back, then committed
};

struct Case {
  const char* what;
  Begin begin;
  End end;
  bool roomForCommit;  // false: the storage takes every write before the COMMIT and none after
  bool committed;
  bool full;
  const char* logged;  // a line the log must hold, or null
};

const Case kCases[] = {
    {"a commit keeps the row", Begin::Deferred, End::Commit, true, true, false, nullptr},
    {"a commit keeps the row, immediate", Begin::Immediate, End::Commit, true, true, false, nullptr},
    {"leaving it uncommitted rolls back", Begin::Deferred, End::LeaveUncommitted, true, false, false, nullptr},
    {"leaving it uncommitted rolls back, immediate", Begin::Immediate, End::LeaveUncommitted, true, false, false,
     nullptr},
    {"a commit on a full disk reports full", Begin::Deferred, End::Commit, false, false, true, "error at COMMIT"},
    {"a commit on a full disk reports full, immediate", Begin::Immediate, End::Commit, false, false, true,
     "error at COMMIT"},
    {"a transaction SQLite already ended is not committed", Begin::Deferred, End::EndedByDatabase, true, false, false,
     "test: the transaction was ended by the database; nothing is kept"},
};

struct Outcome {
  bool committed = false;
  bool full = false;
  long writesBeforeEnd = 0;
  long failedWrites = 0;
};

// One case on `file`; `writesAllowed` as FailingFileLayer takes it.
Outcome run(const Case& c, const std::string& file, long writesAllowed) {
  FailingFileLayer layer(writesAllowed);
  SQDB db;
  EXPECT_TRUE(db.openPath(file));
  Outcome r;
  {
    SQLiteTransaction transaction(db.db(), c.begin, "test");
    EXPECT_TRUE(transaction.active());
    // Larger than a page: the file must grow at the commit, which a full storage refuses.
    EXPECT_TRUE(db.executeQuery("INSERT INTO t VALUES (2, ?1)", {Value(std::string(20000, 'x'))}));
    r.writesBeforeEnd = layer.writes();
    if (c.end == End::EndedByDatabase) {
      EXPECT_EQ(sqlite3_exec(db.db(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    if (c.end != End::LeaveUncommitted) {
      r.committed = transaction.commit();
      EXPECT_FALSE(transaction.active());
    }
    r.full = transaction.full();
  }
  EXPECT_TRUE(sqlite3_get_autocommit(db.db())) << "the transaction is left open";
  r.failedWrites = layer.failedWrites();
  return r;
}

TEST(SQLiteTransaction, CommitsOrLeavesTheFileAsItWas) {
  platform::TempDir tmp;
  const std::string model = tmp.file("model.db3");
  {
    SQDB db;
    ASSERT_TRUE(db.openPath(model));
    ASSERT_TRUE(db.executeSimpleQuery("CREATE TABLE t (id INTEGER PRIMARY KEY, body TEXT);"
                                      "INSERT INTO t VALUES (1, 'old');"));
  }
  const auto modelBytes = platform::readFile(model);
  ASSERT_TRUE(modelBytes);

  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const std::string file = tmp.file("city.db3");
    auto fresh = [&] {
      std::filesystem::copy_file(model, file, std::filesystem::copy_options::overwrite_existing);
    };
    long writesAllowed = -1;
    if (!c.roomForCommit) {
      fresh();
      writesAllowed = run(c, file, -1).writesBeforeEnd;
    }
    fresh();
    platform::LogCapture log;
    Outcome r = run(c, file, writesAllowed);
    EXPECT_EQ(r.committed, c.committed);
    EXPECT_EQ(r.full, c.full);
    if (!c.roomForCommit) {
      EXPECT_GT(r.failedWrites, 0) << "the storage never ran out";
    }
    if (c.logged) {
      EXPECT_TRUE(log.contains(c.logged)) << c.logged;
    }
    // A rollback of a transaction that is already over would fail and say so.
    EXPECT_FALSE(log.contains("error at ROLLBACK"));

    SQDB db;
    ASSERT_TRUE(db.openPath(file));
    EXPECT_EQ(db.getIntEntry("SELECT count(*) FROM t"), c.committed ? 2 : 1);
    if (!c.committed) {
      EXPECT_EQ(platform::readFile(file), modelBytes);
      EXPECT_FALSE(platform::fileExists(file + "-journal"));
    }
  }
}

// A guard whose BEGIN fails inside a transaction someone else opened must leave that one alone.
TEST(SQLiteTransaction, AGuardThatCouldNotBeginLeavesTheOpenTransactionAlone) {
  platform::TempDir tmp;
  SQDB db;
  ASSERT_TRUE(db.openPath(tmp.file("city.db3")));
  ASSERT_TRUE(db.executeSimpleQuery("CREATE TABLE t (id INTEGER PRIMARY KEY)"));
  ASSERT_TRUE(db.executeSimpleQuery("BEGIN"));
  ASSERT_TRUE(db.executeQuery("INSERT INTO t VALUES (1)"));
  {
    platform::LogCapture log;
    SQLiteTransaction inner(db.db(), Begin::Immediate, "test");
    EXPECT_FALSE(inner.active());
    EXPECT_FALSE(inner.full());
    EXPECT_FALSE(inner.commit());
    EXPECT_TRUE(log.contains("error at BEGIN IMMEDIATE"));
  }
  EXPECT_FALSE(sqlite3_get_autocommit(db.db()));
  ASSERT_TRUE(db.executeSimpleQuery("COMMIT"));
  EXPECT_EQ(db.getIntEntry("SELECT count(*) FROM t"), 1);
}

// A guard on no connection (the caller had nothing to begin on) does nothing and commits nothing.
TEST(SQLiteTransaction, AGuardOnNoConnectionIsNeverActive) {
  SQLiteTransaction none(nullptr, Begin::Deferred, "test");
  EXPECT_FALSE(none.active());
  EXPECT_FALSE(none.commit());
  EXPECT_FALSE(none.full());
}

}  // namespace
