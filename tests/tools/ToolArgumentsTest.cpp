// The tools as a user meets them on a bad day: wrong, missing and out-of-range arguments, files
// that are not what they should be. Each case must end with one line naming the argument, a non-zero
// exit, and the folder it was pointed at exactly as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "citykit/CitySchema.h"
#include "core/City.h"
#include "core/ConfigArchive.h"
#include "platform/base/Files.h"
#include "support/Loopback.h"
#include "support/RunTool.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ToolRun;

// Every path below the folder with its kind, size and modification time: any write shows.
std::map<std::string, std::string> snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    std::ostringstream s;
    s << (e.is_directory() ? "dir" : "file");
    if (!e.is_directory()) s << " " << e.file_size();
    s << " " << e.last_write_time().time_since_epoch().count();
    files[e.path().string()] = s.str();
  }
  return files;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

class ToolArguments : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new platform::TempDir;
    const std::string d = dir_->path();
    // A real city (map levels 6 to 9, 1589 x 1291 metres; level 7 is 794.5 level units wide) and a
    // copy of it (the same version), one without map levels, a text file named like a city, a drawing
    // with a broken directive, a folder with a file in it.
    ToolRun made = testsupport::runTool("citygen", "synth --scale 1 --seed 7 " + d + "/city.db3", testsupport::StdErr::Merge);
    ASSERT_EQ(made.status, 0) << made.out;
    ASSERT_TRUE(fs::copy_file(d + "/city.db3", d + "/copy.db3"));
    ASSERT_TRUE(citykit::createCityDatabase(d + "/nolevels.db3"));
    ASSERT_TRUE(platform::writeFileAtomic(d + "/text.db3", "not a city\n"));
    ASSERT_TRUE(platform::writeFileAtomic(d + "/bad.txt", "A--B\n--\nroute x\n"));
    ASSERT_TRUE(platform::makeDirectories(d + "/folder"));
    ASSERT_TRUE(platform::writeFileAtomic(d + "/folder/keep.txt", "mine\n"));
    // A Documents folder with the city installed and selected, opened once so that it carries the
    // application's search indexes before the cases look at the folder.
    ASSERT_TRUE(platform::makeDirectories(d + "/docs"));
    ASSERT_TRUE(fs::copy_file(d + "/city.db3", d + "/docs/town.db3"));
    auto town = std::make_shared<City>();
    town->idnum = 1;
    town->Name = "Город";
    town->DBName = "town";
    ConfigData config;
    config.City = 1;
    config.CityArray = std::vector<CityPtr>{town};
    ASSERT_TRUE(platform::writeFileAtomic(d + "/docs/config.dat", EncodeConfig(config), 0600));
    ToolRun opened = testsupport::runTool("cityctl", "directory rubrics --documents " + d + "/docs", testsupport::StdErr::Merge);
    ASSERT_EQ(opened.status, 0) << opened.out;
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static platform::TempDir* dir_;
};

platform::TempDir* ToolArguments::dir_ = nullptr;

struct Case {
  const char* tool;
  const char* args;     // {d}: the fixture folder; {closed}: a loopback address nothing answers on;
                        // {taken}: a loopback port another socket holds
  int status;
  const char* message;  // the error line holds this
};

// Every case exits before writing anything; argument errors exit 2 with one line on standard error
// and nothing on standard output.
const Case kCases[] = {
    // The programs themselves.
    {"cityctl", "", 2, "cityctl: COMMAND: missing"},
    {"cityctl", "frobnicate {d}/city.db3", 2, "cityctl: frobnicate: unknown command"},
    {"citygen", "", 2, "citygen: COMMAND: missing"},
    {"devserver", "", 2, "devserver: --root: missing"},
    {"devserver", "--root {d}/none", 2, "devserver: --root: no such folder: "},
    {"devserver", "--root {d}/text.db3", 2, "devserver: --root: not a folder: "},
    {"devserver", "--root {d} --port 70000", 2, "devserver: --port: 70000 is out of range (0 to 65535)"},
    {"devserver", "--root {d} --port x", 2, "devserver: --port: not a whole number: x"},
    {"devserver", "--root {d} --port", 2, "devserver: --port: needs a value (N)"},
    {"devserver", "--root {d} --max-requests 0", 2, "devserver: --max-requests: 0 is out of range (at least 1)"},
    {"devserver", "--root {d} --port {taken}", 1, "devserver: cannot listen on 127.0.0.1:"},
    {"devserver", "--root {d} --verbose", 2, "devserver: --verbose: unknown option (devserver --help lists them)"},

    // The city file every reading command starts from.
    {"cityctl", "tiles", 2, "cityctl tiles: FILE.db3: missing"},
    {"cityctl", "tiles {d}/none.db3", 2, "cityctl tiles: FILE.db3: no such file: "},
    {"cityctl", "tiles {d}/text.db3", 2, "cityctl tiles: FILE.db3: not a city database: "},
    {"cityctl", "tiles {d}/folder", 2, "cityctl tiles: FILE.db3: a folder, not a file: "},
    {"cityctl", "tiles {d}/city.db3 more", 2, "cityctl tiles: more: unexpected argument"},
    {"cityctl", "tiles --fast {d}/city.db3", 2, "cityctl tiles: --fast: unknown option (cityctl tiles --help lists them)"},
    {"cityctl", "search {d}/city.db3 кафе --bogus", 2, "cityctl search: --bogus: unknown option (cityctl search --help lists them)"},
    {"cityctl", "sql {d}/text.db3 'SELECT 1'", 2, "cityctl sql: FILE.db3: not a city database: "},
    // One statement, or a combined change would be applied in part.
    {"cityctl", "sql {d}/city.db3 'DELETE FROM db_branch; DELETE FROM map_street'", 2,
     "cityctl sql: SQL: more follows the first statement; give one statement at a time"},
    {"cityctl", "sql {d}/city.db3 'SELECT 1; DELETE FROM db_branch'", 2, "cityctl sql: SQL: more follows the first statement"},
    {"cityctl", "sql {d}/city.db3 'UPDATE version SET ver = 2; -- done\n  oops'", 2, "cityctl sql: SQL: more follows the first statement"},
    {"cityctl", "sql {d}/city.db3 ''", 2, "cityctl sql: SQL: holds no statement"},
    {"cityctl", "sql {d}/city.db3 ' -- nothing'", 2, "cityctl sql: SQL: holds no statement"},
    {"cityctl", "sql {d}/city.db3 'SELEC ver FROM version'", 2, "cityctl sql: SQL: near \"SELEC\": syntax error"},
    {"cityctl", "sql {d}/city.db3 'DELETE FROM nowhere'", 2, "cityctl sql: SQL: no such table: nowhere"},
    {"cityctl", "search {d}/none.db3 кафе", 2, "cityctl search: FILE.db3: no such file: "},
    {"cityctl", "search {d}/text.db3 кафе", 2, "cityctl search: FILE.db3: not a city database: "},
    {"cityctl", "search {d}/city.db3", 2, "cityctl search: WHAT: missing"},
    {"cityctl", "search {d}/city.db3 кафе '' 0", 2, "cityctl search: PAGE: 0 is out of range (at least 1)"},
    {"cityctl", "search {d}/city.db3 кафе '' two", 2, "cityctl search: PAGE: not a whole number: two"},
    {"cityctl", "firm {d}/city.db3 x1", 2, "cityctl firm: ID: not a whole number: x1"},
    {"cityctl", "firm {d}/city.db3 -3", 2, "cityctl firm: ID: -3 is out of range"},
    {"cityctl", "firm {d}/text.db3 1", 2, "cityctl firm: FILE.db3: not a city database: "},
    {"cityctl", "firm {d}/city.db3 999999", 2, "cityctl firm: ID: no firm 999999"},

    // mapshot: the level and the centre must be in the city, and a city without levels gives no
    // blank picture.
    {"cityctl", "mapshot {d}/city.db3", 2, "cityctl mapshot: --out: missing"},
    {"cityctl", "mapshot {d}/none.db3 --out {d}/m.png", 2, "cityctl mapshot: FILE.db3: no such file: "},
    {"cityctl", "mapshot {d}/nolevels.db3 --out {d}/m.png", 2, "cityctl mapshot: FILE.db3: the city has no map levels"},
    {"cityctl", "mapshot {d}/city.db3 --zoom 12 --out {d}/m.png", 2, "cityctl mapshot: --zoom: 12 is out of range (6 to 9)"},
    {"cityctl", "mapshot {d}/city.db3 --zoom x --out {d}/m.png", 2, "cityctl mapshot: --zoom: not a whole number: x"},
    {"cityctl", "mapshot {d}/city.db3 --zoom --out {d}/m.png", 2, "cityctl mapshot: --zoom: needs a value (Z)"},
    {"cityctl", "mapshot {d}/city.db3 --x -5 --y 10 --out {d}/m.png", 2, "cityctl mapshot: --x: -5 is out of range"},
    {"cityctl", "mapshot {d}/city.db3 --x inf --y 10 --out {d}/m.png", 2, "cityctl mapshot: --x: not a finite number: inf"},
    {"cityctl", "mapshot {d}/city.db3 --zoom 7 --x 900 --y 10 --out {d}/m.png", 2,
     "cityctl mapshot: --x: 900 is out of range (0 to 794.5)"},
    {"cityctl", "mapshot {d}/city.db3 --x 5 --out {d}/m.png", 2, "cityctl mapshot: --y: needed with --x"},
    {"cityctl", "mapshot {d}/city.db3 --out {d}/text.db3", 2, "cityctl mapshot: --out: will not replace "},
    {"cityctl", "mapshot {d}/city.db3 --out {d}/folder", 2, "cityctl mapshot: --out: a folder, not a file: "},
    {"cityctl", "mapshot {d}/city.db3 --resources {d}/none --out {d}/m.png", 2, "cityctl mapshot: --resources: no such folder: "},
    // ... and so must what it is asked to show: no empty frame for a thing the city does not have.
    {"cityctl", "mapshot {d}/city.db3 --show house:999999 --out {d}/m.png", 2, "cityctl mapshot: --show: no house 999999"},
    {"cityctl", "mapshot {d}/city.db3 --show street:999999 --out {d}/m.png", 2, "cityctl mapshot: --show: no street 999999"},
    {"cityctl", "mapshot {d}/city.db3 --show street:1:999 --out {d}/m.png", 2, "cityctl mapshot: --show: street 1 is not in group 999"},
    {"cityctl", "mapshot {d}/city.db3 --show route:NOPE --out {d}/m.png", 2, "cityctl mapshot: --show: no route NOPE"},
    {"cityctl", "mapshot {d}/city.db3 --show bus:999999 --out {d}/m.png", 2, "cityctl mapshot: --show: no stop 999999"},
    {"cityctl", "mapshot {d}/city.db3 --path 300 300 300 300 --out {d}/m.png", 2, "cityctl mapshot: --path: the end is the start"},
    {"cityctl", "mapshot {d}/city.db3 --transit 300 300 1200 1000 --variant 4 --out {d}/m.png", 2,
     "cityctl mapshot: --variant: there is no variant 4: 3 itineraries were found (variants 0 to 2)"},
    {"cityctl", "mapshot {d}/city.db3 --gps 91,40 --out {d}/m.png", 2,
     "cityctl mapshot: --gps: expected LAT,LON in degrees (latitude -90 to 90, longitude -180 to 180), not 91,40"},

    // The directory on a Documents folder: a rubric or an address the city does not have finds
    // nothing to page through, and a folder without a city has nothing to search.
    {"cityctl", "directory rubric --documents {d}/docs 999999", 2, "cityctl directory: ID: no rubric 999999 in this city"},
    {"cityctl", "directory address --documents {d}/docs 999999", 2, "cityctl directory: ID: no address 999999 in this city"},
    {"cityctl", "directory search --documents {d}/folder кафе", 1, "cityctl directory: no city is selected in "},
    {"cityctl", "transport stops --documents {d}/folder Лесная", 1, "cityctl transport: no city is selected in "},
    // api: a firm the city does not have is refused before the service is asked (nothing answers
    // at {closed}: asking would fail otherwise).
    {"cityctl", "api reviews 999999 --server {closed} --documents {d}/docs", 2, "cityctl api: FIRM: no firm 999999 in this city"},
    {"cityctl", "api photos 999999 --server {closed} --documents {d}/docs", 2, "cityctl api: FIRM: no firm 999999 in this city"},
    {"cityctl", "api review 999999 5 Хорошо --server {closed} --documents {d}/docs", 2, "cityctl api: FIRM: no firm 999999 in this city"},

    // route and transit: one rule for both.
    {"cityctl", "route {d}/city.db3 1 2 3", 2, "cityctl route: Y2: missing"},
    {"cityctl", "route {d}/none.db3 1 1 2 2", 2, "cityctl route: FILE.db3: no such file: "},
    {"cityctl", "route {d}/city.db3 -5 300 400 400", 2, "cityctl route: X1: -5 is out of range (at least 0)"},
    {"cityctl", "route {d}/city.db3 300 nan 400 400", 2, "cityctl route: Y1: not a finite number: nan"},
    {"cityctl", "route {d}/city.db3 300 300 five 400", 2, "cityctl route: X2: not a number: five"},
    {"cityctl", "route {d}/city.db3 300 300 5000 400", 2, "cityctl route: X2 Y2: 5000 400 is outside the city (x 0 to 1589, y 0 to 1291 metres)"},
    {"cityctl", "route {d}/city.db3 300 300 300 300", 2, "cityctl route: X2 Y2: the end is the start"},
    {"cityctl", "transit {d}/text.db3 1 1 2 2", 2, "cityctl transit: FILE.db3: not a city database: "},
    {"cityctl", "transit {d}/city.db3 300 -1e9 400 400", 2, "cityctl transit: Y1: -1e9 is out of range (at least 0)"},
    {"cityctl", "transit {d}/city.db3 2000 300 400 400", 2, "cityctl transit: X1 Y1: 2000 300 is outside the city (x 0 to 1589, y 0 to 1291 metres)"},
    {"cityctl", "transit {d}/city.db3 300 300 300 300", 2, "cityctl transit: X2 Y2: the end is the start"},

    // fetch: checked before the Documents folder is touched; a folder made for the run goes again
    // when the first step fails, one that was there stays as it was.
    {"cityctl", "fetch --documents {d}/docs", 2, "cityctl fetch: --server: missing"},
    {"cityctl", "fetch --server ftp://127.0.0.1 --documents {d}/docs", 2, "cityctl fetch: --server: not an http or https address"},
    {"cityctl", "fetch --server {closed} --documents {d}/docs --city abc", 2, "cityctl fetch: --city: not a whole number: abc"},
    {"cityctl", "fetch --server {closed} --documents {d}/docs --city 0", 2, "cityctl fetch: --city: 0 is out of range"},
    {"cityctl", "fetch --server {closed} --documents {d}/docs --city", 2, "cityctl fetch: --city: needs a value (ID)"},
    {"cityctl", "fetch --server {closed} --documents {d}/docs --update", 2, "cityctl fetch: --city: needed with --update"},
    {"cityctl", "fetch --server {closed} --documents {d}/text.db3", 2, "cityctl fetch: --documents: not a folder: "},
    {"cityctl", "fetch --server {closed} --documents {d}/new/docs --city 1", 1, "cityctl fetch: the city list could not be loaded"},
    {"cityctl", "fetch --server {closed} --documents {d}/folder --city 1", 1, "cityctl fetch: the city list could not be loaded"},

    // citygen writes only over its own kind of file.
    {"citygen", "synth --scale x {d}/n.db3", 2, "citygen synth: --scale: not a whole number: x"},
    {"citygen", "synth --scale 0 {d}/n.db3", 2, "citygen synth: --scale: 0 is out of range (1 to 10000)"},
    {"citygen", "synth --seed", 2, "citygen synth: --seed: needs a value (N)"},
    {"citygen", "synth {d}/text.db3", 2, "citygen synth: FILE.db3: will not replace "},
    {"citygen", "synth {d}/folder", 2, "citygen synth: FILE.db3: a folder, not a file: "},
    {"citygen", "archive", 2, "citygen archive: missing full or update"},
    {"citygen", "archive copy {d}/city.db3 {d}/o.zip", 2, "citygen archive: copy: not one of full or update"},
    {"citygen", "archive full {d}/city.db3", 2, "citygen archive: OUT.zip: missing"},
    {"citygen", "archive full {d}/text.db3 {d}/o.zip", 2, "citygen archive: CITY.db3: not a city database: "},
    {"citygen", "archive full {d}/city.db3 {d}/text.db3", 2, "citygen archive: OUT.zip: will not replace "},
    {"citygen", "archive update {d}/none.db3 {d}/city.db3 {d}/o.zip", 2, "citygen archive: OLD.db3: no such file: "},
    {"citygen", "archive update {d}/city.db3 {d}/text.db3 {d}/o.zip", 2, "citygen archive: NEW.db3: not a city database: "},
    {"citygen", "archive update {d}/city.db3 {d}/city.db3 {d}/o.zip", 2, "citygen archive: NEW.db3: the same file as OLD.db3"},
    {"citygen", "archive update {d}/city.db3 {d}/copy.db3 {d}/o.zip", 2,
     "citygen archive: NEW.db3: version 2026.12.01, the same as OLD.db3's"},
    {"citygen", "ascii {d}/none.txt {d}/o.db3", 2, "citygen ascii: DRAWING.txt: no such file: "},
    {"citygen", "ascii {d}/bad.txt {d}/o.db3", 2, "bad.txt: directive 1 not understood: route x"},
    {"citygen", "ascii {d}/bad.txt {d}/text.db3", 2, "citygen ascii: OUT.db3: will not replace "},
    {"citygen", "server-root {d}/text.db3", 2, "citygen server-root: DIR: not a folder: "},
    {"citygen", "server-root {d}/root --scale 0", 2, "citygen server-root: --scale: 0 is out of range (1 to 1000)"},
    {"citygen", "server-root {d}/root --seed -1", 2, "citygen server-root: --seed: -1 is out of range (at least 0)"},
};

TEST_F(ToolArguments, EveryBadCaseEndsWithOneLineNamingTheArgumentAndWritesNothing) {
  const int port = testsupport::closedLoopbackPort();
  ASSERT_NE(port, 0);
  const std::string closed = "http://127.0.0.1:" + std::to_string(port);
  testsupport::ListeningPort taken(0);
  ASSERT_TRUE(taken.bound());
  const auto before = snapshot(dir_->path());
  for (const Case& c : kCases) {
    const std::string args = replaceAll(replaceAll(replaceAll(c.args, "{d}", dir_->path()), "{closed}", closed), "{taken}",
                                        std::to_string(taken.port()));
    SCOPED_TRACE(std::string(c.tool) + " " + args);
    const ToolRun r = testsupport::runTool(c.tool, args, testsupport::StdErr::Capture);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    if (c.status == 2) {
      EXPECT_EQ(r.err.find(c.tool), 0u) << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.back(), '\n');
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(snapshot(dir_->path()), before);
  }
}

// The lines of `text` that start with `prefix`, without it.
std::vector<std::string> linesAfter(const std::string& text, const std::string& prefix) {
  std::vector<std::string> found;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(prefix, 0) == 0) found.push_back(line.substr(prefix.size()));
  return found;
}

TEST_F(ToolArguments, EveryProgramAndCommandAnswersHelpOnStandardOutput) {
  const auto before = snapshot(dir_->path());
  for (const char* flag : {"--help", "-h"}) {
    const ToolRun server = testsupport::runTool("devserver", flag, testsupport::StdErr::Capture);
    EXPECT_EQ(server.status, 0);
    EXPECT_EQ(server.out.rfind("usage: devserver --root DIR [--port N] [--max-requests N] [--rsa-bits B] [--clock-skew S]\n", 0), 0u) << server.out;
    EXPECT_EQ(server.err, "");

    for (const std::string tool : {"cityctl", "citygen"}) {
      SCOPED_TRACE(tool + " " + flag);
      const ToolRun list = testsupport::runTool(tool, flag, testsupport::StdErr::Capture);
      EXPECT_EQ(list.status, 0);
      EXPECT_EQ(list.err, "");
      EXPECT_EQ(list.out.rfind("usage: " + tool + " COMMAND", 0), 0u) << list.out;
      // "  TOOL COMMAND ARGUMENTS": one line per way of calling each command.
      const auto listed = linesAfter(list.out, "  " + tool + " ");
      std::vector<std::string> names;
      for (const auto& line : listed) {
        const std::string name = line.substr(0, line.find(' '));
        if (names.empty() || names.back() != name) names.push_back(name);
      }
      EXPECT_GE(names.size(), 4u) << list.out;
      for (const auto& name : names) {
        SCOPED_TRACE(name);
        const ToolRun help = testsupport::runTool(tool, name + " " + flag, testsupport::StdErr::Capture);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.err, "");
        // The command's own usage lines are the ones the list shows, and name the command once.
        std::vector<std::string> usage;
        for (const auto& line : linesAfter(help.out, "usage: " + tool + " ")) usage.push_back(line);
        for (const auto& line : linesAfter(help.out, "       " + tool + " ")) usage.push_back(line);
        std::vector<std::string> inList;
        for (const auto& line : listed)
          if (line.rfind(name + " ", 0) == 0 || line == name) inList.push_back(line);
        EXPECT_FALSE(usage.empty()) << help.out;
        EXPECT_EQ(usage, inList) << help.out;
        for (const auto& line : usage) EXPECT_EQ(line.find(name + " " + name), std::string::npos) << line;
      }
    }
  }
  EXPECT_EQ(snapshot(dir_->path()), before);
}

// A text may begin with "-" (an SQL comment, a street typed "-ленина", a southern latitude): alone it
// reads as an option and is refused, so the help of every command that takes one says that "--" ends
// the options; given after it, the text reaches the command as it stands, the options before it.
TEST_F(ToolArguments, AnArgumentThatBeginsWithADashGoesAfterTheEndOfTheOptions) {
  for (const char* command : {"address", "api", "bookmarks", "directory", "firm", "locate", "search", "sql", "transport"}) {
    SCOPED_TRACE(command);
    const ToolRun help = testsupport::runTool("cityctl", std::string(command) + " --help", testsupport::StdErr::Capture);
    EXPECT_NE(help.out.find("goes after \"--\", which ends the options"), std::string::npos) << help.out;
  }
  const struct {
    const char* before;  // {d}: the fixture folder
    const char* text;
    int status;
    const char* printed;
  } rows[] = {
      {"sql {d}/city.db3", "-- one\nSELECT 1 AS one", 0, "one\n1\n"},
      {"address {d}/city.db3", "-ленина 12", 0, "улица Ленина, 12"},
      {"locate {d}/city.db3 --zone 37", "-54.948634,40.854904", 1, " outside\n"},
      {"directory search --documents {d}/docs", "-кафе", 0, "Кафе «"},
  };
  for (const auto& row : rows) {
    const std::string before = replaceAll(row.before, "{d}", dir_->path());
    SCOPED_TRACE(before + " " + row.text);
    const std::string command = before.substr(0, before.find(' '));
    const ToolRun alone = testsupport::runTool("cityctl", before + " " + testsupport::shellQuote(row.text), testsupport::StdErr::Capture);
    EXPECT_EQ(alone.status, 2);
    EXPECT_NE(alone.err.find(": unknown option (cityctl " + command + " --help lists them)"), std::string::npos) << alone.err;
    const ToolRun after = testsupport::runTool("cityctl", before + " -- " + testsupport::shellQuote(row.text), testsupport::StdErr::Capture);
    EXPECT_EQ(after.status, row.status) << after.err;
    EXPECT_NE(after.out.find(row.printed), std::string::npos) << after.out << after.err;
  }
}

}  // namespace
