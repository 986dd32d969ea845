// https checks the peer: a certificate nobody vouches for is refused, and an authority the host adds
// vouches for what it signed and nothing else.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/base/Files.h"
#include "platform/net/URLConnection.h"
#include "platform/runloop/RunLoop.h"
#include "support/RunTool.h"
#include "support/TestAuthority.h"

namespace {

// Binding to port 0 lets the kernel pick a free loopback port, and getsockname reads back which
// one it chose. The socket is then closed, so the number is handed to s_server to bind again.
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

// A plain TCP connect to the loopback port is how the tests tell that s_server has started
// listening. The socket is closed whether or not the connect succeeded.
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

// `openssl s_server -www` on a loopback port with the given certificate, stopped with the object.
struct TlsPeer {
  pid_t pid = -1;
  int port = 0;
  // The constructor polls up to 200 times, 20 ms apart, which is about 4 s, until the spawned
  // server accepts connections. If the spawn failed or the server never listened, port stays 0,
  // and each test asserts that it is nonzero before fetching.
  TlsPeer(const std::string& cert, const std::string& key) {
    int free = freeLoopbackPort();
    pid = testsupport::spawnQuietly({"/usr/bin/openssl", "s_server", "-quiet", "-www", "-accept",
                                     "127.0.0.1:" + std::to_string(free), "-key", key, "-cert", cert});
    for (int i = 0; i < 200 && pid > 0 && !connectable(free); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (pid > 0 && connectable(free)) port = free;
  }
  // A pid of 0 or less means nothing was spawned. Otherwise the server gets SIGTERM and is waited
  // for, so no child outlives the test.
  ~TlsPeer() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int st;
    waitpid(pid, &st, 0);
  }
};

// done is set by both finish and fail, while failed is set only by fail. That lets a test tell a
// refusal apart from a request that never ended.
struct Outcome {
  bool done = false, failed = false;
  long status = 0;
  platform::URLError error;
};

// The callbacks write into out by reference, and the connection c lives until the return. The main
// loop is reset before and after each fetch, so each row starts on a fresh loop.
Outcome fetch(int port) {
  platform::RunLoop::main().reset();
  Outcome out;
  platform::URLCallbacks cb;
  cb.onResponse = [&](platform::URLConnection&, const platform::URLResponse& r) { out.status = r.statusCode; };
  cb.onFinish = [&](platform::URLConnection&) { out.done = true; };
  cb.onFail = [&](platform::URLConnection&, const platform::URLError& e) {
    out.done = out.failed = true;
    out.error = e;
  };
  auto c = platform::URLConnection::start(platform::URLRequest::get("https://127.0.0.1:" + std::to_string(port) + "/", 10), &cb);
  // The 15 s bound is longer than the request's own 10 s time-out. A request that times out
  // therefore still sets done before the loop gives up.
  platform::RunLoop::main().runUntil([&] { return out.done; }, 15);
  platform::RunLoop::main().reset();
  return out;
}

// The certificate is signed by its own key, so no authority in the store vouches for it, and the
// fetch must fail with the Security kind rather than any other error.
TEST(URLConnectionTls, SelfSignedPeerIsRefused) {
  if (!platform::fileExists("/usr/bin/openssl")) GTEST_SKIP() << "no openssl program";
  platform::TempDir dir;
  std::string key = dir.file("key.pem"), cert = dir.file("cert.pem");
  std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key +
                     "' -out '" + cert + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  TlsPeer peer(cert, key);
  ASSERT_NE(peer.port, 0);
  Outcome out = fetch(peer.port);
  ASSERT_TRUE(out.done);
  EXPECT_TRUE(out.failed);
  EXPECT_EQ(out.error.kind, platform::URLError::Security) << out.error.message;
}

TEST(URLConnectionTls, AddedAuthorityVouchesOnlyForWhatItSigned) {
  if (!platform::fileExists("/usr/bin/openssl")) GTEST_SKIP() << "no openssl program";
  platform::TempDir dir;
  ASSERT_TRUE(platform::makeDirectories(dir.file("ours")) && platform::makeDirectories(dir.file("theirs")));
  testsupport::TestAuthority ours(dir.file("ours")), theirs(dir.file("theirs"));
  ASSERT_TRUE(ours.ok() && theirs.ok());
  auto loopback = ours.issue("loopback", "IP:127.0.0.1,DNS:localhost");
  ASSERT_FALSE(loopback.certificate.empty());
  // The file has a PEM begin line but no end line, and a body that is no certificate.
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("garbage.pem"), "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydA==\n"));
  TlsPeer peer(loopback.certificate, loopback.key);
  ASSERT_NE(peer.port, 0);

  struct Row {
    const char* what;
    std::string authorities;
    bool refused;
  };
  // The destructor clears the process-wide authority file even when an ASSERT leaves the test
  // early, so later tests fall back to the system store only.
  struct Restore {
    ~Restore() { platform::URLConnection::setCertificateAuthorityFile({}); }
  } restore;
  // Of the five rows, only the authority that signed the peer's certificate lets the fetch
  // through. An empty path, a foreign authority, a broken file and a missing file must all be
  // refused.
  const Row rows[] = {
      {"the authority that signed it", ours.certificate(), false},
      {"the system's store only", "", true},
      {"another authority", theirs.certificate(), true},
      {"a file that holds no certificate", dir.file("garbage.pem"), true},
      {"a file that is not there", dir.file("missing.pem"), true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    platform::URLConnection::setCertificateAuthorityFile(row.authorities);
    Outcome out = fetch(peer.port);
    ASSERT_TRUE(out.done);
    EXPECT_EQ(out.failed, row.refused) << out.error.message;
    if (row.refused) EXPECT_EQ(out.error.kind, platform::URLError::Security) << out.error.message;
    else EXPECT_EQ(out.status, 200);
  }
}

}  // namespace
