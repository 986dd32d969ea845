/*
 * Runs built tools through popen or posix_spawn and builds the shell-quoted arguments they take.
 */
#include "support/RunTool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

#include "platform/base/Files.h"

extern char** environ;

namespace testsupport {

pid_t spawnQuietly(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn does no PATH search, so args[0] must be a path; stdin is inherited.
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return pid;
}

std::string shellQuote(const std::string& text) {
  std::string q = "'";
  // A quote ends the quoted run, adds an escaped quote and reopens the run: it's becomes
  // 'it'\''s'.
  for (char c : text) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

ToolRun runTool(const std::string& tool, const std::string& args, StdErr err, const std::string& runAs) {
  platform::TempDir dir;
  const std::string errFile = dir.file("stderr.txt");
  // runAs is joined with no space, so a non-empty one must end in one.
  std::string cmd = runAs + std::string(VELKOR_BINARY_DIR) + "/" + tool + " " + args;
  switch (err) {
    case StdErr::Discard: cmd += " 2>/dev/null"; break;
    case StdErr::Capture: cmd += " 2>" + shellQuote(errFile); break;
    case StdErr::Merge: cmd += " 2>&1"; break;
  }
  ToolRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  // A tool ended by a signal reports -1.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  // The file is read while dir is still in scope.
  if (err == StdErr::Capture) r.err = platform::readFile(errFile).value_or("");
  return r;
}

std::string velkorScriptArgs(const std::string& docs, const std::string& serviceURL, const std::string& script,
                             const std::string& shots) {
  // The same quoted URL serves all three services.
  const std::string url = shellQuote(serviceURL);
  return "--headless --documents " + shellQuote(docs) + " --update-server " + url + " --map-server " + url +
         " --api-server " + url + " --script " + shellQuote(script) + " --shots " + shellQuote(shots);
}

}  // namespace testsupport
