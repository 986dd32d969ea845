#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The floors, lowest first: platform; engines (every file of the engine folders but the flows that
// CMakeLists.txt names); hub and flows (application/, search/ and those named flows); the screens; the
// shell. A floor uses the floors below it and never one above. The build links each floor whole on its
// own ("floors/"), so a call upwards fails there; this table says, before anything links, which file,
// which line and which rule, for an include however it is spelled and for a process-wide name.

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = VELKOR_SOURCE_DIR;

struct Source {
  std::string path;  // relative to the source tree, with '/'
  std::vector<std::string> lines;
};

std::vector<Source> sourcesUnder(const std::string& dir) {
  std::vector<Source> out;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / dir)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".def")) continue;
    Source s{fs::relative(entry.path(), kRoot).generic_string(), {}};
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);) s.lines.push_back(line);
    out.push_back(std::move(s));
  }
  return out;
}

std::set<std::string> words(const char* list) {
  std::set<std::string> out;
  std::istringstream in(list);
  for (std::string w; in >> w;) out.insert(w);
  return out;
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// The folders the build gives as include directories (CMakeLists.txt: the source root for the platform,
// Classes/ for the system, tools/ for the tools' kit, tests/ for the tests).
const char* const kIncludeRoots[] = {"", "Classes", "tools", "tests"};

// The file an include names, found as the compiler finds it: a quoted name first in the including
// file's own folder, then (as an angled one) in the include directories. None for a file outside the
// tree: a package's or the compiler's header.
std::optional<std::string> resolveInclude(const std::string& from, const std::string& name, bool quoted) {
  std::vector<fs::path> bases;
  if (quoted) bases.push_back(fs::path(from).parent_path());
  for (const char* root : kIncludeRoots) bases.emplace_back(root);
  for (const fs::path& base : bases) {
    const fs::path candidate = (base / name).lexically_normal();
    if (startsWith(candidate.generic_string(), "..")) continue;
    if (fs::is_regular_file(kRoot / candidate)) return candidate.generic_string();
  }
  return std::nullopt;
}

struct Include {
  size_t line;                // index into the source's lines
  std::string file;           // the file it names, from the source root
};

std::vector<Include> includesOf(const Source& s) {
  static const std::regex include(R"re(^\s*#\s*include\s*([<"])([^>"]+)[>"])re");
  std::vector<Include> out;
  std::smatch m;
  for (size_t n = 0; n < s.lines.size(); ++n) {
    if (!std::regex_search(s.lines[n], m, include)) continue;
    if (auto file = resolveInclude(s.path, m[2].str(), m[1].str() == "\"")) out.push_back({n, *file});
  }
  return out;
}

enum class Floor { Platform, Engine, Flow, SharedScreens, Phone, Tablet, Shell, Tools, Outside };

const char* const kShell = "Classes/application/velkorAppDelegate";
const char* const kGlobals = "Classes/application/Globals.";

// The floor of a file of the tree, as CMakeLists.txt draws it.
Floor floorOf(const std::string& path) {
  static const std::set<std::string> engineFolders = words(VELKOR_ENGINE_FOLDERS);
  static const std::set<std::string> flowFolders = words(VELKOR_FLOW_FOLDERS);
  static const std::set<std::string> flowUnits = words(VELKOR_FLOW_UNITS);
  if (startsWith(path, "platform/")) return Floor::Platform;
  if (startsWith(path, "tools/")) return Floor::Tools;
  if (!startsWith(path, "Classes/")) return Floor::Outside;
  if (startsWith(path, kShell)) return Floor::Shell;
  if (startsWith(path, "Classes/ui_shared/")) return Floor::SharedScreens;
  if (startsWith(path, "Classes/ui_phone/")) return Floor::Phone;
  if (startsWith(path, "Classes/ui_tablet/")) return Floor::Tablet;
  const std::string inClasses = path.substr(std::string("Classes/").size());
  const std::string folder = inClasses.substr(0, inClasses.find('/'));
  if (flowFolders.count(folder)) return Floor::Flow;
  if (!engineFolders.count(folder)) return Floor::Outside;
  const std::string unit = fs::path(inClasses).replace_extension().generic_string();
  return flowUnits.count(unit) ? Floor::Flow : Floor::Engine;
}

bool isScreenOrShell(Floor f) {
  return f == Floor::SharedScreens || f == Floor::Phone || f == Floor::Tablet || f == Floor::Shell;
}

// The process-wide instances, read from where they are declared: every `extern T* gName;`. A screen's
// is one whose type has a header in a screen folder.
struct Globals {
  std::vector<std::string> all, screens;
};

Globals declaredGlobals() {
  Globals g;
  std::ifstream in(kRoot / "Classes/application/Globals.h");
  const std::regex decl(R"re(^extern\s+(\w+)\s*\*?\s*(g\w+);)re");
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (!std::regex_search(line, m, decl)) continue;
    g.all.push_back(m[2]);
    for (const char* folder : {"ui_phone", "ui_tablet"})
      if (fs::exists(kRoot / "Classes" / folder / (m[1].str() + ".h"))) g.screens.push_back(m[2]);
  }
  return g;
}

std::string alternatives(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : "|") + n;
  return "(" + out + ")";
}

struct Rule {
  const char* files;
  std::function<bool(const std::string& path)> covers;
  const char* mayNot;
  // The included file (from the source root, however the include spells it) that breaks the rule.
  std::function<bool(const std::string& included)> refusesInclude;
  // Names the rule refuses anywhere in the file, comments included: a comment naming a global the
  // file no longer uses misleads as much as a call would.
  std::optional<std::regex> refusesName;
  const char* why;
};

class Layering : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* dir : {"platform", "Classes", "tools", "tests", "bench"})
      for (auto& s : sourcesUnder(dir)) {
        includes_[s.path] = includesOf(s);
        sources_.push_back(std::move(s));
      }
  }

  // Whether the file, through its includes and theirs, reaches a flow or anything above (the
  // declarations of the process-wide instances aside).
  bool reachesTheFlows(const std::string& path) {
    std::set<std::string> seen;
    std::vector<std::string> next{path};
    while (!next.empty()) {
      const std::string p = next.back();
      next.pop_back();
      if (!seen.insert(p).second) continue;
      for (const Include& inc : includes_[p]) {
        const Floor f = floorOf(inc.file);
        if ((f == Floor::Flow && !startsWith(inc.file, kGlobals)) || isScreenOrShell(f)) return true;
        next.push_back(inc.file);
      }
    }
    return false;
  }

  // Every line of the covered files that the rule refuses: "file:line: text".
  std::vector<std::string> offences(const Rule& rule, int* files) {
    std::vector<std::string> out;
    *files = 0;
    for (const Source& s : sources_) {
      if (!rule.covers(s.path)) continue;
      ++*files;
      std::map<size_t, std::string> refused;
      for (const Include& inc : includes_[s.path])
        if (rule.refusesInclude && rule.refusesInclude(inc.file)) refused[inc.line] = " (" + inc.file + ")";
      if (rule.refusesName)
        for (size_t n = 0; n < s.lines.size(); ++n)
          if (std::regex_search(s.lines[n], *rule.refusesName)) refused.emplace(n, "");
      for (const auto& [n, what] : refused)
        out.push_back(s.path + ":" + std::to_string(n + 1) + ": " + s.lines[n] + what);
    }
    return out;
  }

  void check(const std::vector<Rule>& rules) {
    for (const Rule& rule : rules) {
      int files = 0;
      const std::vector<std::string> found = offences(rule, &files);
      EXPECT_GT(files, 0) << rule.files << ": no sources found";
      std::string list;
      for (const auto& line : found) list += "\n  " + line;
      EXPECT_TRUE(found.empty()) << rule.files << " may not " << rule.mayNot << " (" << rule.why << "):" << list;
    }
  }

  std::vector<Source> sources_;
  std::map<std::string, std::vector<Include>> includes_;
};

TEST_F(Layering, EachFloorUsesOnlyTheFloorsBelowIt) {
  const Globals globals = declaredGlobals();
  ASSERT_FALSE(globals.all.empty());
  ASSERT_FALSE(globals.screens.empty());
  const std::regex anyGlobal("\\b" + alternatives(globals.all) + "\\b");
  const std::regex screenGlobal("\\b" + alternatives(globals.screens) + "\\b");

  auto in = [](Floor floor) { return [floor](const std::string& p) { return floorOf(p) == floor; }; };
  auto inAny = [](std::set<Floor> floors) {
    return [floors](const std::string& p) { return floors.count(floorOf(p)) > 0; };
  };

  check({
      {"platform/", in(Floor::Platform), "include or name anything of the city guide",
       [](const std::string& inc) { return floorOf(inc) != Floor::Platform && floorOf(inc) != Floor::Outside; },
       anyGlobal, "the stand-in for the device's platform knows no feature, so it can be tested and replaced alone"},
      {"engines", in(Floor::Engine), "include a flow, a screen or the shell, or name a process-wide instance",
       inAny({Floor::Flow, Floor::SharedScreens, Floor::Phone, Floor::Tablet, Floor::Shell, Floor::Tools}),
       anyGlobal,
       "an engine takes its database, city and listener from its caller, so a test or a tool builds it "
       "without an application"},
      {"Classes/core/", [](const std::string& p) { return startsWith(p, "Classes/core/"); },
       "include the map, the searches, transport, the firm service or a screen",
       [](const std::string& inc) {
         return std::regex_search(inc, std::regex("^Classes/(map|search|transport|addition|ui_[a-z]+)/"));
       },
       std::nullopt,
       "the storage layer sits below every feature: city files, the configuration and the queries are "
       "reused without screens or a map"},
      // Globals.h and Globals.cpp declare the screens' instances for the screens to share; they use none.
      {"hub and flows", [](const std::string& p) { return floorOf(p) == Floor::Flow && !startsWith(p, kGlobals); },
       "include a screen or the shell, or name a screen's instance",
       [](const std::string& inc) { return isScreenOrShell(floorOf(inc)); }, screenGlobal,
       "flows reach the screens only through the screen interfaces they declare (SearchScreen, "
       "TransportScreen, MapScreenCalls, AppScreen...)"},
      {"Classes/ui_shared/", in(Floor::SharedScreens), "include a device's screens or the shell",
       inAny({Floor::Phone, Floor::Tablet, Floor::Shell}), std::nullopt, "both devices use what is here"},
      {"Classes/ui_phone/", in(Floor::Phone), "include the tablet's screens or the shell",
       inAny({Floor::Tablet, Floor::Shell}), std::nullopt,
       "the tablet borrows phone cells and viewers; the other way round would be a circle"},
      {"Classes/ui_tablet/", in(Floor::Tablet), "include the shell", in(Floor::Shell), std::nullopt,
       "the shell chooses the device; the screens do not start the application"},
      {"tools/", in(Floor::Tools), "include a screen or the shell",
       [](const std::string& inc) { return isScreenOrShell(floorOf(inc)); }, std::nullopt,
       "the tools start the application without screens and link only the floors up to the flows"},
  });
}

// A test or a bench that builds engines alone hands them what they work on, as the flows do; one that
// sets a process-wide instance besides tests nothing by it, and would hide an engine reading one.
TEST_F(Layering, TestsOfTheEnginesAloneSetNoProcessWideInstance) {
  const Globals globals = declaredGlobals();
  ASSERT_FALSE(globals.all.empty());
  const std::regex setsGlobal("\\b" + alternatives(globals.all) + R"(\s*=[^=])");
  check({
      {"tests/ and bench/ of the engines alone",
       [this](const std::string& p) {
         return (startsWith(p, "tests/") || startsWith(p, "bench/")) && !reachesTheFlows(p);
       },
       "set a process-wide instance", nullptr, setsGlobal,
       "an engine takes its database, city and listener from its caller, so its test builds it that way"},
  });
}

// The resolution itself: every spelling that reaches a file names that file.
TEST(LayeringIncludes, EverySpellingNamesTheFileTheCompilerFinds) {
  struct Case {
    const char* from;
    const char* name;
    bool quoted;
    std::optional<std::string> file;
  } cases[] = {
      {"Classes/addition/API/Base64.cpp", "ServerController.h", true, "Classes/addition/API/ServerController.h"},
      {"Classes/addition/API/Base64.cpp", "ServerController.h", false, std::nullopt},
      {"Classes/core/City.cpp", "../search/SearchController.h", true, "Classes/search/SearchController.h"},
      {"Classes/core/City.cpp", "search/SearchController.h", true, "Classes/search/SearchController.h"},
      {"Classes/core/City.cpp", "search/SearchController.h", false, "Classes/search/SearchController.h"},
      {"Classes/core/City.cpp", "Classes/search/SearchController.h", true, "Classes/search/SearchController.h"},
      {"Classes/core/City.cpp", "./../core/../search/SearchController.h", true, "Classes/search/SearchController.h"},
      {"Classes/core/City.cpp", "vector", false, std::nullopt},
      {"Classes/core/City.cpp", "../../../etc/passwd", true, std::nullopt},
      {"tests/map/MapViewTest.cpp", "MapViewFixture.h", true, "tests/map/MapViewFixture.h"},
      {"tests/map/MapViewTest.cpp", "core/AppFixture.h", true, "tests/core/AppFixture.h"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(resolveInclude(c.from, c.name, c.quoted), c.file) << c.from << ": " << c.name << " quoted " << c.quoted;
  EXPECT_EQ(floorOf("Classes/map/TileCache.cpp"), Floor::Engine);
  EXPECT_EQ(floorOf("Classes/map/MapController.cpp"), Floor::Flow);
  EXPECT_EQ(floorOf("Classes/search/Anything.cpp"), Floor::Flow);
  EXPECT_EQ(floorOf("Classes/application/velkorAppDelegate.h"), Floor::Shell);
}

}  // namespace
