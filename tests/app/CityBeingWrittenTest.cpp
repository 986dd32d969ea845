// A city that another process holds locked (a long commit, a change too big for the writer's cache)
// is waited for as a reader waits, once for each thing the person asks: velkor opens on its menu with
// the city, drawing the wait's sign meanwhile, and cityctl answers on it, instead of taking a healthy
// city for a broken one.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "citykit/HttpServer.h"
#include "core/AppFixture.h"
#include "core/ConfigArchive.h"
#include "core/SQLiteExtensions.h"
#include "platform/graphics/Image.h"
#include "search/DirectoryFixture.h"
#include "support/CityWriter.h"
#include "support/NoServices.h"
#include "support/RunTool.h"

namespace {

using testsupport::shellQuote;

const char* const kToldText = "Файл города сейчас записывает другая программа. Попробуйте ещё раз, когда она закончит.";
// A change to a table nothing here reads, so that the writer's journal is beside the file.
const char* const kChange = "BEGIN EXCLUSIVE; INSERT INTO db_interval_type VALUES (9, 'перерыв');";

size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class CityBeingWritten : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    makeCityFile(city);
    SQDB db;
    ASSERT_TRUE(db.openPath(docs.file("city1.db3")));
    ASSERT_TRUE(db.executeSimpleQuery("BEGIN"));
    directory::fillFirm(db, 1);
    directory::addFirm(db, 2, "Кафе Академия", 1, 0, 0);
    ASSERT_TRUE(db.executeSimpleQuery("COMMIT"));
    ConfigData config;
    config.City = city.id;
    CityPtr known = cityRecord(city);
    known->version = "1.0";  // as the last run found it
    config.CityArray = std::vector<CityPtr>{known};
    ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), EncodeConfig(config), 0600));
  }

  void expectTheCityStaysChosen() {
    auto bytes = platform::readFile(docs.file("config.dat")).value_or("");
    auto saved = DecodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->City, city.id);
  }

  std::string velkorArgs(const char* device, const std::string& script) {
    return std::string("--headless") + device + " --documents " + shellQuote(docs.path()) + " --script " +
           shellQuote(script) + " --shots " + shellQuote(docs.file("shots")) + testsupport::noServiceArgs();
  }

  const CityFixture city{.name = "Велигорск", .phoneCode = 3452};
};

// The phone's search from its menu, the tablet's from its panel.
const char* const kPhoneSearch =
    "tap \"Поиск организаций\"\nidle 10\ntap SearchViewController/WhatSearch\ntype \"Академия\"\nkey Return\nwait 1\n";
const char* const kTabletSearch = "tap velkorViewController_iPad/WhatSearch\nidle 10\ntype \"Академия\"\nkey Return\nwait 1\n";

TEST_F(CityBeingWritten, ALockHeldForAFewSecondsIsWaitedForAndTheCityOpensWithoutAWord) {
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("menu.txt"), std::string("idle 10\nexpect-not \"") + kToldText +
                                                                   "\"\nexpect \"Велигорск\"\nexpect-not \"Выбор города\"\n" +
                                                                   kPhoneSearch + "expect \"Кафе Академия\"\n"));
  const std::string d = shellQuote(docs.path());
  struct Case {
    std::string tool, args, shows;
  } cases[] = {
      {"velkor", velkorArgs("", docs.file("menu.txt")), ""},
      {"cityctl", "card --documents " + d + " 1", "Аптека Здоровье\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    testsupport::CityWriter writer(docs.file("city1.db3"), kChange, "COMMIT", 3);
    ASSERT_TRUE(writer.started());
    ASSERT_TRUE(platform::fileExists(docs.file("city1.db3-journal")));
    auto r = testsupport::runTool(c.tool, c.args, testsupport::StdErr::Capture);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("could not be read"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("is being written"), std::string::npos) << r.err;
    EXPECT_TRUE(writer.finish()) << "the writer could not commit";
    expectTheCityStaysChosen();
  }
}

// Held past the start's wait: the window draws the menu (or the tablet's screen) and the wait's sign
// all along, then says once why the city is not open, stays where it is with the city chosen, and
// the first search after the writer is done opens the city, with no second word and no new choice.
TEST_F(CityBeingWritten, ALockHeldPastTheStartsWaitIsToldOnceAndTheFirstSearchAfterItOpensTheCity) {
  struct Case {
    const char* device;
    std::string seen, search;
  } cases[] = {
      {"", "expect \"Велигорск\"\n", kPhoneSearch},
      {" --tablet", "", kTabletSearch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.device ? "tablet" : "phone");
    platform::removeTree(docs.file("shots"));
    const std::string script = docs.file("told.txt");
    ASSERT_TRUE(platform::writeFileAtomic(
        script, "wait 2\nshot waiting\nexpect-not \"" + std::string(kToldText) + "\"\nwait 4\nexpect \"" + kToldText + "\"\n" + c.seen +
                    "expect-not \"Выбор города\"\nshot told\nalert 0\n" + c.search + "expect \"Кафе Академия\"\n" +
                    "expect-not \"" + kToldText + "\"\n"));
    testsupport::CityWriter writer(docs.file("city1.db3"), kChange, "COMMIT");
    ASSERT_TRUE(writer.started());
    // The writer is done once the person has been told (its shot is written).
    std::atomic<bool> stop{false}, committed{false};
    std::thread done([&] {
      while (!stop && !platform::fileExists(docs.file("shots/told.png")))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      committed = writer.finish();
    });
    auto r = testsupport::runTool("velkor", velkorArgs(c.device, script), testsupport::StdErr::Capture);
    stop = true;
    done.join();
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(committed) << "the writer could not commit";
    EXPECT_EQ(count(r.err, "city1.db3 is being written by another process"), 1u) << r.err;
    expectTheCityStaysChosen();

    // Two seconds into the wait: the screen with the sign's dark box in the middle, not a black
    // window and not yet the alert.
    auto shot = platform::Image::load(docs.file("shots/waiting.png"));
    ASSERT_TRUE(shot);
    const uint8_t* middle = shot->pixel(shot->width / 2 - 30, shot->height / 2);
    EXPECT_LT(middle[0] + middle[1] + middle[2], 3 * 60) << "no sign";
    const uint8_t* screen = shot->pixel(shot->width / 4, shot->height * 3 / 4);
    EXPECT_GT(screen[0] + screen[1] + screen[2], 3 * 150) << "no screen under it";
  }
}

// Listing the cities is no ask for any of them: fetch lists a held city as it was known, without a wait.
TEST_F(CityBeingWritten, FetchListsAHeldCityWithoutWaitingForIt) {
  citykit::HttpServer server([](const citykit::HttpRequest&) { return citykit::HttpReply::text(200, "1|Велигорск|city1|1.0|37!"); });
  ASSERT_TRUE(server.start());
  testsupport::CityWriter writer(docs.file("city1.db3"), kChange, "COMMIT");
  ASSERT_TRUE(writer.started());
  auto r = testsupport::runTool("cityctl", "fetch --server " + server.baseURL() + " --documents " + shellQuote(docs.path()),
                                testsupport::StdErr::Capture);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("1\tВелигорск\tcity1\t1.0\t1.0\tno\n"), std::string::npos) << r.out;
  EXPECT_EQ(count(r.err, velkor::beingWrittenText(docs.file("city1.db3"))), 0u) << r.err;
  EXPECT_TRUE(writer.finish()) << "the writer could not commit";
  expectTheCityStaysChosen();
}

}  // namespace
