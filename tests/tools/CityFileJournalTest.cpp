// A city file left by an update killed halfway (some pages of the change written, the journal that
// undoes them beside it), through every cityctl command that opens a city file: each puts the file
// back as the application does at its start, says so, and answers as it does on the intact file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "support/CityWriter.h"
#include "support/RunTool.h"

namespace {

using testsupport::shellQuote;

class CityFileJournal : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new platform::TempDir;
    const std::string city = dir_->file("city.db3");
    auto made = testsupport::runTool("citygen", "synth --scale 1 --seed 7 " + shellQuote(city), testsupport::StdErr::Merge);
    ASSERT_EQ(made.status, 0) << made.out;
    intact_ = new std::string(platform::readFile(city).value_or(""));
    platform::LogCapture quiet;
    SQDB db;
    ASSERT_TRUE(db.openPath(city));
    firm_ = db.getIntEntry("SELECT min(id_branch) FROM db_branch");
    word_ = new std::string(db.getStringEntry("SELECT name FROM map_street ORDER BY id_street LIMIT 1"));
    ASSERT_FALSE(word_->empty());
    // A cache too small for the change: pages go to the file before the end, the journal first.
    ASSERT_TRUE(db.executeSimpleQuery("PRAGMA cache_size = 2; BEGIN; DELETE FROM db_branch; DELETE FROM map_street;"
                                      "DELETE FROM MapTiles; DELETE FROM dv_graph;"));
    killed_ = new std::string(platform::readFile(city).value_or(""));
    journal_ = new std::string(platform::readFile(city + "-journal").value_or(""));
    ASSERT_TRUE(db.executeSimpleQuery("ROLLBACK"));
    ASSERT_FALSE(journal_->empty());
    ASSERT_NE(*killed_, *intact_) << "the change never reached the file";
  }
  static void TearDownTestSuite() {
    for (std::string* s : {intact_, killed_, journal_, word_}) delete s;
    delete dir_;
    dir_ = nullptr;
  }

  // The city file in a folder of its own, intact or as the killed update left it.
  static std::string copy(const std::string& name, bool killed) {
    const std::string folder = dir_->file(name);
    EXPECT_TRUE(platform::makeDirectories(folder));
    const std::string path = folder + "/c.db3";
    EXPECT_TRUE(platform::writeFileAtomic(path, killed ? *killed_ : *intact_));
    EXPECT_TRUE(!killed || platform::writeFileAtomic(path + "-journal", *journal_));
    return path;
  }

  static platform::TempDir* dir_;
  static std::string *intact_, *killed_, *journal_, *word_;
  static int firm_;
};

platform::TempDir* CityFileJournal::dir_ = nullptr;
std::string *CityFileJournal::intact_, *CityFileJournal::killed_, *CityFileJournal::journal_, *CityFileJournal::word_;
int CityFileJournal::firm_ = 0;

TEST_F(CityFileJournal, EveryCommandUndoesTheChangeCutShortAndAnswersAsOnTheIntactFile) {
  struct Case {
    std::string command, args;  // {f}: the city file
    bool picture = false;       // what it answers is the picture {f}.png (its output line holds a time)
  } cases[] = {
      {"sql", "{f} 'SELECT count(*) FROM db_branch'"},
      {"search", "{f} " + shellQuote(*word_)},
      {"firm", "{f} " + std::to_string(firm_)},
      {"tiles", "{f}"},
      {"address", "{f} " + shellQuote(*word_)},
      {"route", "{f} 300 300 900 700"},
      {"transit", "{f} 300 300 900 700"},
      {"locate", "{f} --zone 37 54.948634,40.854904"},
      {"mapshot", "{f} --out {f}.png", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto run = [&](const std::string& path) {
      std::string args = c.args;
      for (size_t at; (at = args.find("{f}")) != std::string::npos;) args.replace(at, 3, shellQuote(path));
      return testsupport::runTool("cityctl", c.command + " " + args, testsupport::StdErr::Capture);
    };
    const std::string intact = copy(c.command + "-intact", false), killed = copy(c.command + "-killed", true);
    auto expected = run(intact);
    ASSERT_EQ(expected.status, 0) << expected.err;
    ASSERT_EQ(expected.err, "");
    auto r = run(killed);
    EXPECT_EQ(r.status, 0) << r.err;
    if (c.picture) {
      EXPECT_TRUE(platform::readFile(killed + ".png") == platform::readFile(intact + ".png")) << "the pictures differ";
    } else {
      EXPECT_EQ(r.out, expected.out);
    }
    EXPECT_EQ(r.err, "cityctl " + c.command + ": " + killed + ": a change that was cut short was undone from " + killed +
                         "-journal, as velkor does at its start\n");
    EXPECT_FALSE(platform::fileExists(killed + "-journal"));
    EXPECT_TRUE(platform::readFile(killed) == platform::readFile(intact)) << "the file is not as it was before the change";
  }
}

// The same journal while the process that writes through it is still alive (an update being
// installed): nothing was cut short, so nothing is undone and the journal is never touched. A
// command waits for the writer as a reader does: while the change is only in the writer's cache it
// reads the last committed state at once; a writer whose change has reached the file holds it
// locked, and the command answers once it lets go within the wait, or says the file is being
// written when it does not.
TEST_F(CityFileJournal, AFileAnotherProcessIsWritingIsWaitedForAndItsJournalLeftToIt) {
  const std::string inCache = "BEGIN; DELETE FROM db_branch;";
  // A cache too small for the change: its pages reach the file before the end, the file locked.
  const std::string onDisk = "PRAGMA cache_size = 2; BEGIN; DELETE FROM db_branch; DELETE FROM map_street; DELETE FROM MapTiles;";
  struct Case {
    std::string name, change;
    double holdSeconds;  // how long the writer holds its change by itself; 0: past the commands' wait
    std::vector<std::string> commands;
    bool answered;
  } cases[] = {
      {"in-cache", inCache, 0, {"sql", "search"}, true},
      {"on-disk, let go within the wait", onDisk, 2, {"sql"}, true},
      {"on-disk, held past the wait", onDisk, 0, {"search"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = copy("writing-" + std::to_string(&c - cases), false);
    auto run = [&](const std::string& command, const std::string& file) {
      const std::string args = command == "sql" ? "'SELECT count(*) FROM db_branch'" : shellQuote(*word_);
      return testsupport::runTool("cityctl", command + " " + shellQuote(file) + " " + args, testsupport::StdErr::Capture);
    };
    testsupport::CityWriter writer(path, c.change, "ROLLBACK", c.holdSeconds);
    ASSERT_TRUE(writer.started());
    const auto city = platform::readFile(path), journal = platform::readFile(path + "-journal");
    ASSERT_FALSE(journal.value_or("").empty());
    for (const std::string& command : c.commands) {
      SCOPED_TRACE(command);
      auto r = run(command, path);
      if (c.answered) {
        const std::string intact = copy("intact-" + std::to_string(&c - cases) + command, false);
        auto expected = run(command, intact);
        ASSERT_EQ(expected.status, 0) << expected.err;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected.out) << "not the last committed state";
        EXPECT_EQ(r.err, "");
      } else {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "cityctl " + command + ": " + path + " is being written by another process (its journal " +
                             path + "-journal is in use); try again once that process has finished\n");
      }
      if (c.holdSeconds == 0) {
        EXPECT_TRUE(platform::readFile(path) == city) << "the file was changed under its writer";
        EXPECT_TRUE(platform::readFile(path + "-journal") == journal) << "the writer's journal was touched";
      }
    }
    EXPECT_TRUE(writer.finish());
    EXPECT_TRUE(platform::readFile(path) == *intact_) << "the writer could not undo its own change";
  }
}

// A change by `sql` while another process holds a change of its own waits for that process as a
// reader does: made once the other lets go within the wait, or refused whole, the file and the
// other's journal untouched, when it still holds the file then. Either way the other's commit keeps
// its own change.
TEST_F(CityFileJournal, AChangeWaitsForAnotherWriterAndIsMadeOrRefusedWhole) {
  const std::string theirs = "BEGIN; INSERT INTO db_interval_type VALUES (9, 'перерыв');";
  const std::string mine = "INSERT INTO db_interval_type VALUES (8, 'обед')";
  struct Case {
    const char* name;
    double holdSeconds;  // 0: past the wait
    bool made;
  } cases[] = {
      {"let go within the wait", 2, true},
      {"held past the wait", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = copy(std::string("change-") + (c.made ? "made" : "refused"), false);
    testsupport::CityWriter writer(path, theirs, "COMMIT", c.holdSeconds);
    ASSERT_TRUE(writer.started());
    const auto city = platform::readFile(path), journal = platform::readFile(path + "-journal");
    ASSERT_TRUE(journal);
    auto r = testsupport::runTool("cityctl", "sql " + shellQuote(path) + " " + shellQuote(mine), testsupport::StdErr::Capture);
    EXPECT_EQ(r.out, "");
    if (c.made) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.err, "cityctl sql: " + path + " is being written by another process (its journal " + path +
                           "-journal is in use); try again once that process has finished\n");
      EXPECT_TRUE(platform::readFile(path) == city) << "the file was changed under its writer";
      EXPECT_TRUE(platform::readFile(path + "-journal") == journal) << "the writer's journal was touched";
    }
    EXPECT_TRUE(writer.finish()) << "the writer could not commit";
    auto rows = testsupport::runTool(
        "cityctl", "sql " + shellQuote(path) + " 'SELECT id_interval_type FROM db_interval_type WHERE id_interval_type > 7 ORDER BY 1'",
        testsupport::StdErr::Capture);
    EXPECT_EQ(rows.out, c.made ? "id_interval_type\n8\n9\n" : "id_interval_type\n9\n") << rows.err;
  }
}

}  // namespace
