#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// The floors, lowest first: platform; engines (listed by name in CMakeLists.txt, VELKOR_ENGINE_UNITS);
// hub and flows (the rest of the subsystem folders); the screens; the shell. A floor uses the floors
// below it and never one above: the per-floor libraries already refuse to link a call upwards, and this
// table says which file, which line and which rule when it happens.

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

// The engine files as the build lists them: each unit's .h, .cpp and .def.
std::set<std::string> engineFiles() {
  std::set<std::string> files;
  std::istringstream units(VELKOR_ENGINE_UNITS);
  for (std::string unit; units >> unit;)
    for (const char* ext : {".h", ".cpp", ".def"})
      if (fs::exists(kRoot / "Classes" / (unit + ext))) files.insert("Classes/" + unit + ext);
  return files;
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

std::regex anyOf(const std::vector<std::string>& names) {
  std::string alternatives;
  for (const auto& n : names) alternatives += (alternatives.empty() ? "" : "|") + n;
  return std::regex("\\b(" + alternatives + ")\\b");
}

const std::vector<std::string> kSubsystems = {"Classes/application/", "Classes/core/", "Classes/map/",
                                              "Classes/search/", "Classes/transport/", "Classes/addition/"};
const char* const kShell = "Classes/application/velkorAppDelegate";

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

struct Rule {
  const char* files;
  std::function<bool(const std::string& path)> covers;
  const char* mayNot;
  // The included path (as written between the quotes) that breaks the rule.
  std::function<bool(const std::string& included)> refusesInclude;
  // Names the rule refuses anywhere in the file, comments included: a comment naming a global the
  // file no longer uses misleads as much as a call would.
  std::optional<std::regex> refusesName;
  const char* why;
};

TEST(Layering, EachFloorUsesOnlyTheFloorsBelowIt) {
  const std::set<std::string> engines = engineFiles();
  ASSERT_FALSE(engines.empty()) << "no engine files found for: " << VELKOR_ENGINE_UNITS;
  const Globals globals = declaredGlobals();
  ASSERT_FALSE(globals.all.empty());
  ASSERT_FALSE(globals.screens.empty());

  auto isEngine = [&](const std::string& p) { return engines.count(p) > 0; };
  auto isShell = [](const std::string& p) { return startsWith(p, kShell); };
  auto isFlow = [&](const std::string& p) {
    for (const auto& dir : kSubsystems)
      if (startsWith(p, dir)) return !isEngine(p) && !isShell(p);
    return false;
  };
  auto isScreen = [](const std::string& inc) { return startsWith(inc, "ui_"); };
  auto isFeature = [](const std::string& inc) {
    return std::regex_search(inc, std::regex("^(application|core|map|search|transport|addition|ui_[a-z]+)/"));
  };
  // An include names a file of ours under Classes/ by its path from there.
  auto classes = [](const std::string& inc) { return "Classes/" + inc; };

  const std::vector<Rule> rules = {
      {"platform/", [](const std::string& p) { return startsWith(p, "platform/"); },
       "include or name anything of the city guide", isFeature, anyOf(globals.all),
       "the stand-in for the device's platform knows no feature, so it can be tested and replaced alone"},
      {"engines", isEngine, "include a flow, a screen or the shell, or name a process-wide instance",
       [&](const std::string& inc) { return isFeature(inc) && !isEngine(classes(inc)); }, anyOf(globals.all),
       "an engine takes its database, city and listener from its caller, so a test or a tool builds it "
       "without an application"},
      {"Classes/core/", [](const std::string& p) { return startsWith(p, "Classes/core/"); },
       "include the map, the searches, transport, the firm service or a screen",
       [](const std::string& inc) {
         return std::regex_search(inc, std::regex("^(map|search|transport|addition|ui_[a-z]+)/"));
       },
       std::nullopt,
       "the storage layer sits below every feature: city files, the configuration and the queries are "
       "reused without screens or a map"},
      // Globals.h and Globals.cpp declare the screens' instances for the screens to share; they use none.
      {"hub and flows", [&](const std::string& p) { return isFlow(p) && !startsWith(p, "Classes/application/Globals."); },
       "include a screen or the shell, or name a screen's instance",
       [&](const std::string& inc) { return isScreen(inc) || isShell(classes(inc)); }, anyOf(globals.screens),
       "flows reach the screens only through the screen interfaces they declare (SearchScreen, "
       "TransportScreen, MapScreenCalls, AppScreen...)"},
      {"Classes/ui_shared/", [](const std::string& p) { return startsWith(p, "Classes/ui_shared/"); },
       "include a device's screens or the shell",
       [&](const std::string& inc) {
         return startsWith(inc, "ui_phone/") || startsWith(inc, "ui_tablet/") || isShell(classes(inc));
       },
       std::nullopt, "both devices use what is here"},
      {"Classes/ui_phone/", [](const std::string& p) { return startsWith(p, "Classes/ui_phone/"); },
       "include the tablet's screens or the shell",
       [&](const std::string& inc) { return startsWith(inc, "ui_tablet/") || isShell(classes(inc)); },
       std::nullopt, "the tablet borrows phone cells and viewers; the other way round would be a circle"},
      {"Classes/ui_tablet/", [](const std::string& p) { return startsWith(p, "Classes/ui_tablet/"); },
       "include the shell", [&](const std::string& inc) { return isShell(classes(inc)); }, std::nullopt,
       "the shell chooses the device; the screens do not start the application"},
      {"tools/", [](const std::string& p) { return startsWith(p, "tools/"); }, "include a screen or the shell",
       [&](const std::string& inc) { return isScreen(inc) || isShell(classes(inc)); }, std::nullopt,
       "the tools start the application without screens and link only the floors up to the flows"},
  };

  std::vector<Source> sources;
  for (const char* dir : {"platform", "Classes", "tools"})
    for (auto& s : sourcesUnder(dir)) sources.push_back(std::move(s));
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");

  for (const Rule& rule : rules) {
    std::vector<std::string> offending;
    int files = 0;
    for (const Source& s : sources) {
      if (!rule.covers(s.path)) continue;
      ++files;
      for (size_t n = 0; n < s.lines.size(); ++n) {
        const std::string& line = s.lines[n];
        std::smatch m;
        const bool refused = (std::regex_search(line, m, include) && rule.refusesInclude(m[1].str())) ||
                             (rule.refusesName && std::regex_search(line, *rule.refusesName));
        if (refused) offending.push_back(s.path + ":" + std::to_string(n + 1) + ": " + line);
      }
    }
    EXPECT_GT(files, 0) << rule.files << ": no sources found";
    EXPECT_TRUE(offending.empty()) << rule.files << " may not " << rule.mayNot << " (" << rule.why << "):\n  "
                                   << ::testing::PrintToString(offending);
  }
}

}  // namespace
