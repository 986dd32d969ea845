// The city list and the start-up judge an installed city file by one rule: the file goes only when
// it answered and is plainly no usable city; anything that may pass keeps it.

#include "core/CityControllerFixture.h"
#include "core/SQLiteExtensions.h"
#include "support/CityWriter.h"

namespace {

enum class FileKind { Valid, NullVersion, NoRevColumn, Revision2, NoRow, NoTable, Missing, Locked, NotADatabase };

class ValidationTest : public CatalogTest {
 protected:
  void makeFile(FileKind kind) {
    const std::string path = docs.file("city5.db3");
    platform::removeFile(path);
    if (kind == FileKind::Missing) return;
    if (kind == FileKind::NotADatabase) {
      ASSERT_TRUE(platform::writeFileAtomic(path, std::string(4096, 'x')));
      return;
    }
    auto db = cityDatabase(path, "12");
    ASSERT_TRUE(db);
    const char* sql = nullptr;
    switch (kind) {
      case FileKind::NullVersion: sql = "UPDATE version SET ver = NULL"; break;
      case FileKind::NoRevColumn: sql = "DROP TABLE version; CREATE TABLE version (ver TEXT); INSERT INTO version VALUES ('12')"; break;
      case FileKind::Revision2: sql = "UPDATE version SET rev = 2"; break;
      case FileKind::NoRow: sql = "DELETE FROM version"; break;
      case FileKind::NoTable: sql = "DROP TABLE version"; break;
      default: break;
    }
    if (sql) {
      ASSERT_TRUE(db->executeSimpleQuery(sql));
    }
  }

  // Hooks the catalogue's listeners up to the application made last.
  void hook() {
    app->DocPath = docs.path();
    controller()->Screen = &screen;
    controller()->ListFinished = [this](bool ok) { listResults.push_back(ok); };
  }

  CityPtr knownCity() {
    auto city = std::make_shared<City>();
    city->idnum = 5;
    city->Name = "Город";
    city->DBName = "city5";
    city->version = "12";  // as the last run recorded it
    return city;
  }

  // A fresh application that knows the city. `saved`: it is the chosen city of the config.dat that
  // this application wrote, and a second one, made for the start, is to load.
  CityPtr appKnowingTheCity(bool saved) {
    newApp();
    hook();
    CityPtr city = knownCity();
    app->CityArray = {city};
    if (saved) {
      app->CurrentCity = city;
      app->SaveConfig();
      newApp();
      hook();
    }
    return city;
  }
};

TEST_F(ValidationTest, TheListAndTheStartUpKeepOrDeleteTheSameFiles) {
  struct Case {
    const char* why;
    FileKind kind;
    bool kept;
    bool usable;
    bool installed;  // it keeps its version, and so is offered no download
  } cases[] = {
      {"a valid city", FileKind::Valid, true, true, true},
      {"a NULL version", FileKind::NullVersion, false, false, false},
      {"no rev column", FileKind::NoRevColumn, false, false, false},
      {"revision 2", FileKind::Revision2, false, false, false},
      {"an empty version table", FileKind::NoRow, false, false, false},
      {"no version table", FileKind::NoTable, false, false, false},
      {"the file was deleted", FileKind::Missing, false, false, false},
      // Held past the wait: nothing is known but that another process is writing it.
      {"locked by another connection", FileKind::Locked, true, false, true},
      {"not a database", FileKind::NotADatabase, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    for (bool atStart : {false, true}) {
      SCOPED_TRACE(atStart ? "at start" : "after the list");
      makeFile(c.kind);
      SQDB locker;
      // The lock is never let go here: the wait for it need not be a reader's whole one.
      const int wait = velkor::writerWaitMs();
      if (c.kind == FileKind::Locked) {
        ASSERT_TRUE(locker.openPath(docs.file("city5.db3")));
        ASSERT_TRUE(locker.executeSimpleQuery("BEGIN EXCLUSIVE"));
        velkor::setWriterWaitMs(50);
      }
      platform::LogCapture log;
      CityPtr city = appKnowingTheCity(atStart);
      if (atStart) {
        app->LoadConfig();
        ASSERT_EQ(app->CityArray.size(), 1u);
        city = app->CityArray[0];
        EXPECT_EQ(app->CurrentCity != nullptr, c.usable);
        // Still the chosen city, though not open: nothing writes another choice over it.
        EXPECT_EQ(app->SavedCityBeingWritten, c.kind == FileKind::Locked);
      } else {
        ASSERT_TRUE(loadList("5|Город|city5|12|37!"));
      }
      velkor::setWriterWaitMs(wait);
      EXPECT_EQ(platform::fileExists(docs.file("city5.db3")), c.kept);
      // Only a file that reads as installed (or may, once its writer is done) offers no download.
      EXPECT_EQ(city->version.has_value(), c.installed);
      if (c.installed) {
        EXPECT_EQ(city->version, "12");
        // At start no list has named a version; the list names the file's own.
        EXPECT_FALSE(city->NeedUpate);
      }
      // Only the start is an ask for the city, so only it waits: "try again" is said when that wait
      // ended, the list only says what it kept.
      EXPECT_EQ(log.contains(docs.file("city5.db3") + " is being written by another process; try again once that "
                                                       "process has finished"),
                c.kind == FileKind::Locked && atStart)
          << "said when the wait ended, and only then";
      EXPECT_EQ(log.contains("city 5: " + docs.file("city5.db3") +
                             " is being written by another process; what was known of it stays"),
                c.kind == FileKind::Locked && !atStart);
      EXPECT_FALSE(platform::fileExists(docs.file("city5.db3-journal")));
      platform::removeFile(docs.file("config.dat"));
    }
  }
}

// Another process in the middle of a change, its journal beside the file, the change still in its
// cache and the file's write lock held, while the list or the start-up checks the city: the file
// reads as last committed, the journal is the writer's and stays, and the writer commits.
TEST_F(ValidationTest, AJournalAnotherProcessIsWritingThroughIsLeftToIt) {
  const std::string path = docs.file("city5.db3");
  for (bool atStart : {false, true}) {
    SCOPED_TRACE(atStart ? "at start" : "after the list");
    platform::removeFile(path);
    ASSERT_TRUE(cityDatabase(path, "12"));  // closed before the writer starts
    CityPtr city = appKnowingTheCity(atStart);
    testsupport::CityWriter writer(path, "BEGIN; UPDATE version SET ver = '13';", "COMMIT");
    ASSERT_TRUE(writer.started());
    const auto journal = platform::readFile(path + "-journal");
    ASSERT_FALSE(journal.value_or("").empty());
    if (atStart) {
      app->LoadConfig();
      ASSERT_EQ(app->CityArray.size(), 1u);
      city = app->CityArray[0];
      EXPECT_TRUE(app->CurrentCity);
    } else {
      ASSERT_TRUE(loadList("5|Город|city5|12|37!"));
    }
    EXPECT_EQ(city->version, "12") << "not the last committed state";
    EXPECT_TRUE(platform::readFile(path + "-journal") == journal) << "the writer's journal was touched";
    EXPECT_TRUE(writer.finish()) << "the writer could not commit";
    SQDB db;
    ASSERT_TRUE(db.openPath(path));
    EXPECT_EQ(db.getStringEntry("SELECT ver FROM version"), "13");
    platform::removeFile(docs.file("config.dat"));
  }
}

// Only a city the person asks for is waited for. The list, and the start for every city but the
// saved one, take a file another process holds as it is, at once: they keep what was known of it
// while its writer still holds it.
TEST_F(ValidationTest, NeitherTheListNorTheStartWaitsForACityNobodyAskedFor) {
  const std::string path = docs.file("city5.db3");
  for (bool atStart : {false, true}) {
    SCOPED_TRACE(atStart ? "at start, another city saved" : "after the list");
    platform::removeFile(path);
    ASSERT_TRUE(cityDatabase(path, "12"));
    CityPtr city = appKnowingTheCity(false);
    if (atStart) {
      ASSERT_TRUE(cityDatabase(docs.file("city6.db3"), "3", 6, "Село"));
      auto saved = std::make_shared<City>();
      saved->idnum = 6;
      saved->Name = "Село";
      saved->DBName = "city6";
      app->CityArray.push_back(saved);
      app->CurrentCity = saved;
      app->SaveConfig();
      newApp();
      hook();
    }
    // It commits by itself well within a reader's wait: a check that waited would read its version.
    testsupport::CityWriter writer(path, "BEGIN EXCLUSIVE; UPDATE version SET ver = '13';", "COMMIT", 1.5);
    ASSERT_TRUE(writer.started());
    if (atStart) {
      app->LoadConfig();
      ASSERT_EQ(app->CityArray.size(), 2u);
      city = app->CityArray[0];
      ASSERT_TRUE(app->CurrentCity);
      EXPECT_EQ(app->CurrentCity->idnum, 6);
    } else {
      ASSERT_TRUE(loadList("5|Город|city5|12|37!"));
    }
    EXPECT_EQ(city->version, "12") << "the writer was waited for";
    SQDB look;
    ASSERT_TRUE(look.openPath(path));
    EXPECT_TRUE(velkor::writeLockHeld(look.db())) << "the check ended only after the writer";
    EXPECT_TRUE(writer.finish()) << "the writer could not commit";
    platform::removeFile(docs.file("config.dat"));
  }
}

}  // namespace
