// A city that another process holds locked for a few seconds (a long commit, a change too big for
// the writer's cache) is waited for as a reader waits: velkor opens on its menu with the city, and
// cityctl answers on it, instead of taking a healthy city for a broken one.

#include <gtest/gtest.h>

#include <string>

#include "core/AppFixture.h"
#include "core/ConfigArchive.h"
#include "search/DirectoryFixture.h"
#include "support/CityWriter.h"
#include "support/NoServices.h"
#include "support/RunTool.h"

namespace {

using testsupport::shellQuote;

class CityBeingWritten : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    makeCityFile(city);
    SQDB db;
    ASSERT_TRUE(db.openPath(docs.file("city1.db3")));
    ASSERT_TRUE(db.executeSimpleQuery("BEGIN"));
    directory::fillFirm(db, 1);
    ASSERT_TRUE(db.executeSimpleQuery("COMMIT"));
    ConfigData config;
    config.City = city.id;
    config.CityArray = std::vector<CityPtr>{cityRecord(city)};
    ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), EncodeConfig(config), 0600));
  }
  const CityFixture city{.name = "Велигорск", .phoneCode = 3452};
};

TEST_F(CityBeingWritten, ALockHeldForAFewSecondsIsWaitedForAndTheCityStaysSelected) {
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("menu.txt"), "wait 0.5\nexpect \"Поиск организаций\"\n"
                                                               "expect \"Велигорск\"\nexpect-not \"Выбор города\"\n"));
  const std::string d = shellQuote(docs.path());
  struct Case {
    std::string tool, args, shows;
  } cases[] = {
      {"velkor", "--headless --documents " + d + " --script " + shellQuote(docs.file("menu.txt")) + testsupport::noServiceArgs(), ""},
      {"cityctl", "card --documents " + d + " 1", "Аптека Здоровье\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    // The writer holds the file for its commit, the journal of its change beside it (a row of a
    // table nothing here reads).
    testsupport::CityWriter writer(docs.file("city1.db3"),
                                   "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');", "COMMIT", 3);
    ASSERT_TRUE(writer.started());
    ASSERT_TRUE(platform::fileExists(docs.file("city1.db3-journal")));
    auto r = testsupport::runTool(c.tool, c.args, testsupport::StdErr::Capture);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("could not be read"), std::string::npos) << r.err;
    EXPECT_TRUE(writer.finish()) << "the writer could not commit";
    auto bytes = platform::readFile(docs.file("config.dat")).value_or("");
    auto saved = DecodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->City, city.id);
  }
}

// Held past a reader's wait, the city is not opened, but the person is told why and that it is worth
// another try, and it stays the chosen city.
TEST_F(CityBeingWritten, ALockHeldPastTheWaitIsToldAndTheCityStaysChosen) {
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("told.txt"),
                                        "wait 0.5\nexpect \"Файл города сейчас записывает другая программа. Попробуйте "
                                        "ещё раз, когда она закончит.\"\nalert 0\n"));
  for (const char* device : {"", " --tablet"}) {
    SCOPED_TRACE(*device ? "tablet" : "phone");
    testsupport::CityWriter writer(docs.file("city1.db3"), "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');",
                                   "COMMIT");
    ASSERT_TRUE(writer.started());
    auto r = testsupport::runTool("velkor",
                                  std::string("--headless") + device + " --documents " + shellQuote(docs.path()) +
                                      " --script " + shellQuote(docs.file("told.txt")) + testsupport::noServiceArgs(),
                                  testsupport::StdErr::Capture);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(writer.finish()) << "the writer could not commit";
    auto bytes = platform::readFile(docs.file("config.dat")).value_or("");
    auto saved = DecodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->City, city.id);
  }
}

}  // namespace
