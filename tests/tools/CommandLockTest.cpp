// A command whose city file another process takes after the command checked it, and holds past a
// statement's wait: whatever the command was reading, it ends with the line that the file is being
// written and exit 1, and prints nothing that reads like its answer. The check of the file itself
// waits and says the same (CityFileJournalTest); this is the lock met later, by any statement.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "citykit/CommandArgs.h"
#include "core/SQDB.h"
#include "core/SQLiteExtensions.h"
#include "core/SearchClass.h"
#include "search/DirectoryFixture.h"
#include "support/CityWriter.h"
#include "transport/PathFinding.h"

namespace {

using citykit::CommandArgs;
using platform::Value;

void fillCity(SQDB& db, int city) {
  directory::fillFirm(db, city);
  directory::insert(db, "db_vchars_tsv", {"Аптека Здоровье", "branch", directory::kFirm});
  directory::insert(db, "Cameras", {3, "Вокзал", 100.0, 100.0});
}

class CommandLockTest : public DirectoryTest {
 protected:
  void SetUp() override {
    DirectoryTest::SetUp();
    openCity(fillCity);
    path = docs.file("city1.db3");
  }
  std::string path;
};

// What the query commands do with an answer, each the way its command prints it or refuses an id
// the file does not hold; `body` runs on the file as the command's own connection.
struct Command {
  const char* name;
  const char* synopsis;
  std::function<int(const CommandArgs&, SQDB&)> body;
};

TEST_F(CommandLockTest, AStatementThatGaveUpForTheLockEndsTheCommandWithTheLineAndNoAnswer) {
  const Command commands[] = {
      {"search", "FILE.db3 WHAT",
       [](const CommandArgs& a, SQDB& db) {
         SearchClass sc(db);
         SQRow page = sc.what_where(a.required("WHAT"), "", 0);
         for (const auto& row : platform::lookup(page, "res").array()) std::printf("%s\n", row["name"].asText().c_str());
         std::printf("fetched: %d\n", platform::lookup(page, "count").asInt());
         return 0;
       }},
      {"firm", "FILE.db3 ID",
       [](const CommandArgs& a, SQDB& db) {
         SearchClass sc(db);
         SQRow card = sc.get_firm(static_cast<int>(a.integer("ID", 1, 1000)), std::nullopt);
         std::printf("offices: %zu\n", platform::lookup(card, "offices").array().size());
         return 0;
       }},
      {"camera", "FILE.db3 ID",
       [](const CommandArgs& a, SQDB& db) {
         if (db.resultsOfQuery("SELECT name FROM Cameras WHERE id = ?1", {Value(static_cast<int64_t>(a.integer("ID", 0, 1000)))}).empty())
           a.reject("ID", "no camera " + a.text("ID"));
         std::printf("camera %s\n", a.text("ID").c_str());
         return 0;
       }},
      {"route", "FILE.db3",
       [](const CommandArgs&, SQDB& db) {
         PathFinding planner;
         planner.PreloadData(db);
         std::vector<Vec2> points;
         if (!planner.SearchPut2(&points, {0, 0}, {100, 0})) std::printf("no path\n");
         return 0;
       }},
  };
  const std::vector<std::string> args[] = {{path, "аптека"}, {path, "1"}, {path, "3"}, {path}};
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    SQDB db;
    ASSERT_TRUE(db.openPath(path));
    testsupport::CityWriter writer(path, "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');");
    ASSERT_TRUE(writer.started());
    CommandArgs command(std::string("cityctl ") + c.name, c.synopsis);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = command.run(args[&c - commands], [&](const CommandArgs& a) { return c.body(a, db); });
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, CommandArgs::kFailed);
    EXPECT_EQ(out, "");
    const std::string line = std::string("cityctl ") + c.name + ": " + velkor::beingWrittenText(path) + "\n";
    EXPECT_TRUE(err.size() >= line.size() && err.compare(err.size() - line.size(), line.size(), line) == 0) << err;
    EXPECT_TRUE(writer.finish());
  }
  // The file free again, a command reads it as ever: the refusal ended with the command that met it.
  SQDB db;
  ASSERT_TRUE(db.openPath(path));
  CommandArgs command("cityctl search", "FILE.db3 WHAT");
  testing::internal::CaptureStdout();
  EXPECT_EQ(command.run(args[0], [&](const CommandArgs& a) { return commands[0].body(a, db); }), CommandArgs::kOk);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Аптека Здоровье\nfetched: 1\n");
}

}  // namespace
