#include "citykit/Command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace citykit {

std::vector<CommandInfo>& commandRegistry() {
  static std::vector<CommandInfo> registry;
  return registry;
}

int dispatchCommand(const char* tool, int argc, char** argv) {
  auto& reg = commandRegistry();
  std::sort(reg.begin(), reg.end(), [](const CommandInfo& a, const CommandInfo& b) { return a.name < b.name; });
  if (argc >= 2) {
    for (const auto& c : reg) {
      if (c.name == argv[1]) return c.fn(std::vector<std::string>(argv + 2, argv + argc));
    }
    if (std::strcmp(argv[1], "--help") != 0 && std::strcmp(argv[1], "help") != 0)
      std::fprintf(stderr, "%s: unknown command '%s'\n", tool, argv[1]);
  }
  std::fprintf(stderr, "usage:\n");
  for (const auto& c : reg) std::fprintf(stderr, "  %s %s %s\n", tool, c.name.c_str(), c.usage.c_str());
  return 2;
}

}  // namespace citykit
