#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// The storage layer sits below every feature: a feature may use it, never the other way round, so the
// city files, the configuration and the queries can be tested and reused without screens or a map.
TEST(Layering, CoreIncludesNoFeature) {
  const std::filesystem::path core = VELKOR_SOURCE_DIR "/Classes/core";
  const std::regex include(R"re(^\s*#\s*include\s*"(map|search|transport|addition|ui_[a-z]+)/)re");
  std::vector<std::string> offending;
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(core)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
      if (std::regex_search(line, include))
        offending.push_back(entry.path().filename().string() + ":" + std::to_string(n) + ": " + line);
  }
  EXPECT_GT(files, 0) << "no sources found under " << core;
  EXPECT_TRUE(offending.empty()) << ::testing::PrintToString(offending);
}

}  // namespace
