/*
 * Keeps the list of sub-commands, which REGISTER_COMMAND objects fill during static
 * initialisation, and runs the one named by argv[1]. Dispatching sorts the list by name, answers
 * the help forms with that list, and otherwise hands the remaining arguments to CommandArgs::run.
 * While a command runs, the application's log lines go to standard error under the command's name.
 */
#include "citykit/Command.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/base/Log.h"

namespace citykit {

// A function-local static is built on first use, so registrars in other files find it whatever
// order static initialisation takes.
std::vector<CommandInfo>& commandRegistry() {
  static std::vector<CommandInfo> registry;
  return registry;
}

namespace {

// Each alternative of a synopsis gets its own usage line, followed by the first line of the
// summary.
std::string toolHelp(const char* tool, const std::vector<CommandInfo>& reg) {
  std::string text = std::string("usage: ") + tool + " COMMAND [ARGUMENTS]\n       " + tool +
                     " COMMAND --help    what one command does and takes\n\ncommands:\n";
  for (const auto& c : reg) {
    CommandArgs args(std::string(tool) + " " + c.name, c.synopsis);
    for (const auto& line : args.usageLines()) text += "  " + line + "\n";
    const std::string first = c.summary.substr(0, c.summary.find('\n'));
    if (!first.empty()) text += "      " + first + "\n";
  }
  return text;
}

}  // namespace

int dispatchCommand(const char* tool, int argc, char** argv) {
  auto& reg = commandRegistry();
  // Sorting on every dispatch keeps the help list alphabetical; if two entries share a name, the
  // loop below takes the first.
  std::sort(reg.begin(), reg.end(), [](const CommandInfo& a, const CommandInfo& b) { return a.name < b.name; });
  if (argc < 2) {
    std::fprintf(stderr, "%s: COMMAND: missing (%s --help lists them)\n", tool, tool);
    return CommandArgs::kBadArgument;
  }
  const char* name = argv[1];
  if (!std::strcmp(name, "--help") || !std::strcmp(name, "-h") || !std::strcmp(name, "help")) {
    std::fputs(toolHelp(tool, reg).c_str(), stdout);
    return CommandArgs::kOk;
  }
  for (const auto& c : reg) {
    if (c.name != name) continue;
    // The summary is passed on, so "COMMAND --help" prints it in full.
    CommandArgs args(std::string(tool) + " " + c.name, c.synopsis, c.summary);
    // What the application says while the command runs it is the command's line like any other.
    const std::string prefix = args.program() + ": ";
    // The sink stays installed after the command returns.
    platform::setLogSink([prefix](const std::string& line) { std::fprintf(stderr, "%s%s\n", prefix.c_str(), line.c_str()); });
    return args.run(std::vector<std::string>(argv + 2, argv + argc), c.fn);
  }
  std::fprintf(stderr, "%s: %s: unknown command (%s --help lists them)\n", tool, name, tool);
  return CommandArgs::kBadArgument;
}

}  // namespace citykit
