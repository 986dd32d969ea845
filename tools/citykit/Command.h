#pragma once
// Sub-commands of the command-line tools. Each sub-command lives in its own file in the tool's
// folder (tools/cityctl/, tools/citygen/) and registers itself; main() dispatches by name.

#include <string>
#include <vector>

namespace citykit {

using CommandFn = int (*)(const std::vector<std::string>& args);

struct CommandInfo {
  std::string name;
  std::string usage;
  CommandFn fn;
};

std::vector<CommandInfo>& commandRegistry();

struct CommandRegistrar {
  CommandRegistrar(const char* name, const char* usage, CommandFn fn) {
    commandRegistry().push_back({name, usage, fn});
  }
};

// Runs the sub-command named by argv[1] with the remaining arguments; prints usage otherwise.
int dispatchCommand(const char* tool, int argc, char** argv);

}  // namespace citykit

// Must be used in a source file of the tool itself (not of a library), or the linker drops it.
#define REGISTER_COMMAND(name, usage, fn) \
  static ::citykit::CommandRegistrar registrar_##fn(name, usage, fn)
