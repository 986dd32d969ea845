/*
 * Runs socat as a child that accepts TLS on a loopback port the system picks and forwards each
 * connection to a plain loopback port. The child's standard output goes to /dev/null and its
 * messages go to `log`, which the constructor reads until socat reports the port it took. port_
 * stays 0 when socat is missing, fails to start or never reports a port. The destructor stops the
 * whole process group and waits for socat.
 */
#include "support/TlsTerminator.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <thread>
#include <vector>

#include "platform/base/Files.h"

extern char** environ;

namespace testsupport {

TlsTerminator::TlsTerminator(const std::string& certificate, const std::string& key, int targetPort, const std::string& log) {
  const std::string bin = "/usr/bin/socat";
  // Without the program, pid_ stays -1, so the wait loop and the destructor both do nothing.
  if (!platform::fileExists(bin)) return;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Its own process group, so that the children forked per connection stop with it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attr, 0);
  // verify=0: no client certificate is asked for; the client side is what is under test.
  std::vector<std::string> args = {bin, "-d", "-d",
                                   "OPENSSL-LISTEN:0,bind=127.0.0.1,reuseaddr,fork,verify=0,cert=" + certificate + ",key=" + key,
                                   "TCP:127.0.0.1:" + std::to_string(targetPort)};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, bin.c_str(), &fa, &attr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&fa);
  std::regex announce("listening on AF=2 127\\.0\\.0\\.1:([0-9]+)");
  // Each try rereads the whole log and sleeps 25 ms when the line is not there yet, so 200 tries
  // give socat about five seconds to announce its port.
  for (int i = 0; i < 200 && pid_ > 0 && port_ == 0; ++i) {
    std::smatch m;
    std::string text = platform::readFile(log).value_or("");
    if (std::regex_search(text, m, announce)) port_ = std::stoi(m[1]);
    else std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

TlsTerminator::~TlsTerminator() {
  if (pid_ > 0) {
    // The negative pid signals the group; setpgroup 0 made the group id equal to socat's pid, so
    // the per-connection children are reached too.
    kill(-pid_, SIGTERM);
    int st;
    waitpid(pid_, &st, 0);
  }
}

}  // namespace testsupport

