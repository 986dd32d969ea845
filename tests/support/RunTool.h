// Runs one of the built tools (cityctl, citygen, devserver...) as the user would, through the shell,
// and hands back what it printed and how it ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

struct ToolRun {
  int status = -1;  // the exit status; -1 when it could not be started or did not exit normally
  std::string out;  // stdout, with stderr too under StdErr::Merge
  std::string err;  // stderr under StdErr::Capture, else empty
};

enum class StdErr { Discard, Capture, Merge };

// `args` is pasted into the shell command as it stands: quote what needs it. `runAs`, when given, is
// a command that takes the tool's command line after it (setpriv, say).
ToolRun runTool(const std::string& tool, const std::string& args, StdErr err = StdErr::Discard,
                const std::string& runAs = {});

// Starts `args` (the program's path first) with its output to /dev/null, without a shell; the
// process id, or -1 when it could not be started. The caller ends and reaps it.
pid_t spawnQuietly(std::vector<std::string> args);

// `text` in single quotes for the shell.
std::string shellQuote(const std::string& text);

// velkor's arguments for a headless run of `script` on the Documents folder `docs`, with all three
// outside services at `serviceURL` and its frames into `shots`.
std::string velkorScriptArgs(const std::string& docs, const std::string& serviceURL, const std::string& script,
                             const std::string& shots);

}  // namespace testsupport
