#pragma once
// Sub-commands of the command-line tools. Each sub-command lives in its own file in the tool's
// folder (tools/cityctl/, tools/citygen/) and registers itself with its usage line; main()
// dispatches by name. The usage line is also what the arguments are read against (see
// CommandArgs.h), so a sub-command gets them parsed, with --help and -h answered for it:
//
//   int tiles(const citykit::CommandArgs& a) {
//     const std::string path = a.cityFile("FILE.db3");   // a wrong argument ends the run with exit 2
//     ...
//   }
//   REGISTER_COMMAND("tiles", "FILE.db3", "Decodes every map tile ...", tiles);

#include <string>
#include <utility>
#include <vector>

#include "citykit/CommandArgs.h"

namespace citykit {

using CommandFn = int (*)(const CommandArgs& args);

struct CommandInfo {
  std::string name;
  std::string synopsis;  // the arguments, without the tool's and the command's names
  std::string summary;   // what it does; the first line goes into the tool's list of commands
  CommandFn fn;
};

std::vector<CommandInfo>& commandRegistry();

struct CommandRegistrar {
  CommandRegistrar(const char* name, std::string synopsis, std::string summary, CommandFn fn) {
    commandRegistry().push_back({name, std::move(synopsis), std::move(summary), fn});
  }
};

// Runs the sub-command named by argv[1] with the remaining arguments. "--help", "-h" and "help"
// list the sub-commands on standard output (exit 0); no command or an unknown one is a one-line
// error (exit 2).
int dispatchCommand(const char* tool, int argc, char** argv);

}  // namespace citykit

// Must be used in a source file of the tool itself (not of a library), or the linker drops it.
#define REGISTER_COMMAND(name, synopsis, summary, fn) \
  static ::citykit::CommandRegistrar registrar_##fn(name, synopsis, summary, fn)
