/*
 * Starts the devserver binary from the build directory as a child with posix_spawn, sends its
 * standard error to a log file, and waits until the log announces a loopback URL. The destructor
 * stops the child with SIGTERM and reaps it. serveSmallTown first builds a server root with
 * citygen, then starts a server on it, and reports a gtest failure and returns null when either
 * step fails.
 */
#include "support/DevServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/base/Files.h"
#include "support/RunTool.h"

extern char** environ;

namespace testsupport {

DevServerProcess::DevServerProcess(const std::string& root, const std::string& log, std::vector<std::string> extraArgs,
                                   int maxRequests) {
  std::string bin = std::string(VELKOR_BINARY_DIR) + "/devserver";
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The log is truncated when opened, so an announcement left there by an earlier run cannot be
  // mistaken for this one.
  posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Port 0 lets the server pick a free port, which is why its URL has to be read from the log.
  std::vector<std::string> args = {bin, "--root", root, "--port", "0", "--max-requests",
                                   std::to_string(maxRequests)};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, bin.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&fa);
  std::regex announce("devserver on (http://127\\.0\\.0\\.1:[0-9]+)");
  // Up to 400 reads 25 ms apart, about ten seconds; url_ stays empty if the announcement never
  // appears or the spawn failed.
  for (int i = 0; i < 400 && pid_ > 0 && url_.empty(); ++i) {
    std::smatch m;
    std::string text = platform::readFile(log).value_or("");
    if (std::regex_search(text, m, announce)) url_ = m[1];
    else std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

DevServerProcess::~DevServerProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int st;
    waitpid(pid_, &st, 0);
  }
}

std::unique_ptr<DevServerProcess> serveSmallTown(const std::string& folder, int maxRequests) {
  const std::string root = platform::joinPath(folder, "server");
  auto made = runTool("citygen", "server-root " + shellQuote(root) + " --scale 1 --seed 3");
  if (made.status != 0) {
    ADD_FAILURE() << "citygen server-root: " << made.out;
    return nullptr;
  }
  auto server = std::make_unique<DevServerProcess>(root, platform::joinPath(folder, "devserver.log"),
                                                   std::vector<std::string>{}, maxRequests);
  if (server->url().empty()) {
    ADD_FAILURE() << "the devserver did not come up";
    return nullptr;
  }
  return server;
}

}  // namespace testsupport
