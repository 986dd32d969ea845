// https checks the peer: a server on loopback with a certificate nobody vouches for is refused.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/base/Files.h"
#include "platform/net/URLConnection.h"
#include "platform/runloop/RunLoop.h"

extern char** environ;

namespace {

int freeLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

bool connectable(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

TEST(URLConnectionTls, SelfSignedPeerIsRefused) {
  if (!platform::fileExists("/usr/bin/openssl")) GTEST_SKIP() << "no openssl program";
  platform::TempDir dir;
  std::string key = dir.file("key.pem"), cert = dir.file("cert.pem");
  std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                     "' -out '" + cert + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  int port = freeLoopbackPort();
  std::string accept = "127.0.0.1:" + std::to_string(port);
  std::vector<std::string> args = {"/usr/bin/openssl", "s_server", "-quiet", "-www", "-accept", accept,
                                   "-key", key, "-cert", cert};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  struct Stop {
    pid_t pid;
    ~Stop() {
      kill(pid, SIGTERM);
      int st;
      waitpid(pid, &st, 0);
    }
  } stop{pid};
  for (int i = 0; i < 200 && !connectable(port); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(connectable(port));

  platform::RunLoop::main().reset();
  bool done = false, failed = false;
  platform::URLError error;
  platform::URLCallbacks cb;
  cb.onFinish = [&](platform::URLConnection&) { done = true; };
  cb.onFail = [&](platform::URLConnection&, const platform::URLError& e) {
    done = failed = true;
    error = e;
  };
  auto c = platform::URLConnection::start(platform::URLRequest::get("https://127.0.0.1:" + std::to_string(port) + "/", 10), &cb);
  ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return done; }, 15));
  EXPECT_TRUE(failed);
  EXPECT_EQ(error.kind, platform::URLError::Security) << error.message;
  platform::RunLoop::main().reset();
}

}  // namespace
