#pragma once
// A real gpsd on loopback fed a recorded NMEA log by gpsfake, for the tests of live positions.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <string>
#include <vector>

extern "C" char** environ;

namespace testsupport {

// gpsd replaying a recorded NMEA log through gpsfake (a pseudo-terminal feeding a real daemon) on a
// loopback port, stopped when the object goes.
class FakeGpsd {
 public:
  FakeGpsd(const std::string& log, int port) : port_(port) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // gpsfake and its gpsd go together, with no signal blocked or ignored that this process has.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    std::string portText = std::to_string(port);
    // A sentence every 0.1 s: faster, the daemon misses the log while it learns the device.
    std::vector<std::string> args = {"gpsfake", "-1", "-q", "-c", "0.1", "-P", portText, log};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // gpsfake looks for gpsd on the PATH, which for a daemon is /usr/sbin.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("PATH=", 0) != 0) env.push_back(*e);
    const char* path = std::getenv("PATH");
    env.push_back(std::string("PATH=/usr/sbin:/usr/bin:/sbin:/bin") + (path ? std::string(":") + path : ""));
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawnp(&pid_, "gpsfake", &fa, &attr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
  }
  ~FakeGpsd() { stop(); }
  bool started() const { return pid_ > 0; }
  // Whether the daemon takes connections within `seconds` (it starts slowly on a loaded machine).
  bool listening(double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_port = htons(static_cast<uint16_t>(port_));
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      const bool ok = fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
      if (fd >= 0) ::close(fd);
      if (ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  void stop() {
    if (pid_ <= 0) return;
    // gpsfake does not end on SIGTERM while its daemon runs.
    ::kill(-pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace testsupport
