// cityctl transport end to end on a synthetic town: a stop search, a route's stops, and a plan
// between two stop names by road and by public transport.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/AppFixture.h"
#include "core/ConfigArchive.h"
#include "support/RunTool.h"

using testsupport::runTool;
using testsupport::shellQuote;

// Generates a synthetic town with citygen and points the app config at it as city 1. It then reads
// from the town the names the tests type: the first route of direction 0, that route's first and
// last stops, and the first stop's coordinates.
class CityctlTransportTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    auto made = runTool("citygen", "synth --scale 1 --seed 7 " + shellQuote(docs.file("town.db3")));
    ASSERT_EQ(made.status, 0);
    ConfigData config;
    config.City = 1;
    config.CityArray = std::vector<CityPtr>{cityRecord({.id = 1, .dbName = "town"})};
    // cityctl reads the city list from this config in the documents folder that transport()
    // passes. The second test compares the file byte for byte to show that a refused command
    // recorded nothing.
    ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), EncodeConfig(config), 0600));
    SQDB db;
    ASSERT_TRUE(db.openPath(docs.file("town.db3")));
    // The first and the last stop of the first route's first direction.
    auto route = db.resultsOfQuery("SELECT name, stops FROM dv_routes WHERE direction = 0 ORDER BY id LIMIT 1");
    ASSERT_EQ(route.size(), 1u);
    routeName = platform::lookup(route[0], "name").asText();
    const std::string stops = platform::lookup(route[0], "stops").asText();
    // The stops column is a comma list of ids that may end with a comma, and the first id runs up
    // to the first comma.
    const std::string firstId = stops.substr(0, stops.find(','));
    // Searching back from the second-to-last character skips a trailing comma. "12,34,56," finds
    // the comma at index 5 and yields "56,", which is trimmed below to "56"; "12,34,56" also
    // yields "56".
    std::string lastId = stops.substr(stops.rfind(',', stops.size() - 2) + 1);
    if (!lastId.empty() && lastId.back() == ',') lastId.pop_back();
    // std::stoi throws on an id that is not a number, which fails the set-up.
    from = db.getStringEntry("SELECT name FROM dv_stops WHERE id = " + std::to_string(std::stoi(firstId)));
    // SQLite's || joins x and y with a blank, which is the "X Y" form that --here takes.
    fromPlace = db.getStringEntry("SELECT x || ' ' || y FROM dv_stops WHERE id = " + std::to_string(std::stoi(firstId)));
    to = db.getStringEntry("SELECT name FROM dv_stops WHERE id = " + std::to_string(std::stoi(lastId)));
    ASSERT_FALSE(from.empty());
    ASSERT_FALSE(to.empty());
  }
  // Every transport command points at the fixture's documents folder, so it reads the config
  // written in SetUp and records its searches there.
  testsupport::ToolRun transport(const std::string& args) {
    return runTool("cityctl", "transport " + args + " --documents " + shellQuote(docs.path()));
  }
  std::string routeName, from, to;
  std::string fromPlace;  // "X Y" of the first stop, in metres from the north-west corner

};

TEST_F(CityctlTransportTest, StopsARouteAndAPlanByRoadAndByTransit) {
  auto stops = transport("stops " + shellQuote(from));
  ASSERT_EQ(stops.status, 0) << stops.out;
  // The stop search lists the stop as the first entry of an untitled section 0.
  EXPECT_NE(stops.out.find("section 0\t\n  0.0\t" + from + "\t>"), std::string::npos) << stops.out;

  // The route card gives the route number, then the first and last stops found in SetUp, and has a
  // section 2 for the reverse direction.
  auto route = transport("route " + shellQuote(routeName));
  EXPECT_NE(route.out.find("section 0\tИнформация\n  0.0\tмаршрут № " + routeName + "\n  0.1\tначальная: " + from +
                           "\n  0.2\tконечная: " + to + "\n"),
            std::string::npos)
      << route.out;
  EXPECT_NE(route.out.find("section 2\tОбратный маршрут\n"), std::string::npos);

  auto car = transport("plan " + shellQuote(from) + " " + shellQuote(to) + " --car");
  ASSERT_EQ(car.status, 0) << car.out;
  EXPECT_NE(car.out.find("from: Остановка: " + from), std::string::npos) << car.out;
  EXPECT_NE(car.out.find("  0.0\tДлина пути: "), std::string::npos) << car.out;
  EXPECT_NE(car.out.find("  0.1\tПерейти на карту"), std::string::npos);

  // The current position, given in metres like the stops, standing on the first stop: the same road.
  auto fromHere = transport("plan --here " + fromPlace + " место " + shellQuote(to) + " --car");
  ASSERT_EQ(fromHere.status, 0) << fromHere.out;
  EXPECT_NE(fromHere.out.find("from: Текущее местоположение\n"), std::string::npos) << fromHere.out;
  // Takes everything from the length label onward. The two asserts below come first because substr
  // of npos would throw std::out_of_range.
  const auto length = [](const std::string& out) { return out.substr(out.find("Длина пути: ")); };
  ASSERT_NE(car.out.find("Длина пути: "), std::string::npos);
  ASSERT_NE(fromHere.out.find("Длина пути: "), std::string::npos);
  // Starting from the first stop's coordinates must give the same road length as starting from
  // that stop by name.
  EXPECT_EQ(length(fromHere.out), length(car.out));

  auto transit = transport("plan " + shellQuote(from) + " " + shellQuote(to));
  ASSERT_EQ(transit.status, 0) << transit.out;
  EXPECT_NE(transit.out.find("section 0\tВариант пути\n  0.0\tПоказать на карте\n"), std::string::npos) << transit.out;
  EXPECT_NE(transit.out.find("  0.1\t1) "), std::string::npos) << "the first leg's heading";

  // A text that finds several points lists them and takes the one picked.
  auto picked = transport("plan Лесная " + shellQuote(to) + " --car --pick 2");
  ASSERT_EQ(picked.status, 0) << picked.out;
  EXPECT_NE(picked.out.find("candidate 2\tОстановка: Лесная"), std::string::npos) << picked.out;
  EXPECT_NE(picked.out.find("from: Остановка: Лесная"), std::string::npos) << picked.out;

  auto recorded = runTool("cityctl", "bookmarks list 1 --documents " + shellQuote(docs.path()));
  // The successful plans above were recorded as searches starting from the first stop.
  EXPECT_NE(recorded.out.find("Поиск:\t" + from + "\t1"), std::string::npos) << recorded.out;

  // A stop made a favourite opens on the map.
  auto favorite = runTool("cityctl", "bookmarks favorite stop 1 --documents " + shellQuote(docs.path()));
  ASSERT_EQ(favorite.status, 0) << favorite.out;
  auto opened = runTool("cityctl", "bookmarks open 0 --documents " + shellQuote(docs.path()));
  EXPECT_NE(opened.out.find("map: " + from), std::string::npos) << opened.out;
}

// Each case must exit with status 2 and write exactly one line to stderr, starting with the
// expected text. It must also print nothing to stdout and leave the config file unchanged.
TEST_F(CityctlTransportTest, ARouteOrAStopTheCityDoesNotHaveIsAWrongArgument) {
  const auto before = platform::readFile(docs.file("config.dat"));
  struct Case {
    std::string args;
    std::string message;  // the one line starts so
  } cases[] = {
      {"route НЕТ-ТАКОГО", "cityctl transport: NAME: no route НЕТ-ТАКОГО in this city\n"},
      {"stop 999999", "cityctl transport: ID: no stop 999999 in this city\n"},
      // A plan that cannot be made: nothing is typed into the fields, printed or recorded.
      {"plan " + shellQuote(from) + " нигдетакого", "cityctl transport: TO: nothing in this city matches нигдетакого\n"},
      {"plan нигдетакого " + shellQuote(to) + " --car", "cityctl transport: FROM: nothing in this city matches нигдетакого\n"},
      {"plan " + shellQuote(from) + " " + shellQuote(from), "cityctl transport: TO: the end is the start: there is no journey to plan\n"},
      {"plan " + shellQuote(from) + " " + shellQuote(from) + " --car", "cityctl transport: TO: the end is the start"},
      {"plan Лесная " + shellQuote(to) + " --pick 99", "cityctl transport: --pick: there is no candidate 99: Лесная finds "},
      {"plan место " + shellQuote(to), "cityctl transport: FROM: \"место\" is the current position: give it with --here X Y\n"},
      {"plan " + shellQuote(from) + " 'текущее место'", "cityctl transport: TO: \"текущее место\" is the current position"},
      // The current position is held to the city as route holds its points.
      {"plan --here 99999 1 место " + shellQuote(to), "cityctl transport: --here: 99999 1 is outside the city (x 0 to "},
      {"plan --here -5 1 место " + shellQuote(to) + " --car", "cityctl transport: --here: -5 is out of range (at least 0)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // StdErr::Capture keeps stderr apart from stdout so that each can be checked on its own.
    auto r = runTool("cityctl", "transport " + c.args + " --documents " + shellQuote(docs.path()), testsupport::StdErr::Capture);
    EXPECT_EQ(r.status, 2);
    // rfind at position 0 returns 0 only when the message is a prefix of stderr, so a case may
    // give just the start of the line.
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    // Exactly one newline: the single error line and nothing more.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "") << "no empty sections, candidates or alerts";
    EXPECT_EQ(platform::readFile(docs.file("config.dat")), before) << "the search was recorded";
  }
}
