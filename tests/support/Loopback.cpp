#include "support/Loopback.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace testsupport {

int closedLoopbackPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = 0;
  // Binding port 0 makes the system pick a free port, and getsockname reads it back; the socket
  // never listens and is closed, so connections to it are refused.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

}  // namespace testsupport

namespace testsupport {

namespace {

// The process that holds the TCP socket from 127.0.0.1:`from` to port `to`, or 0 when it cannot be
// told (gone already, or another user's).
pid_t socketOwner(int from, int to) {
  std::ifstream table("/proc/net/tcp");
  std::string line, inode;
  std::getline(table, line);  // the header
  while (std::getline(table, line)) {
    std::istringstream row(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
    row >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    // Addresses are hex IP:port, so "0100007F:1F90" gives port 8080.
    const auto portOf = [](const std::string& address) { return std::stoi(address.substr(address.find(':') + 1), nullptr, 16); };
    if (portOf(local) == from && portOf(remote) == to) break;
    // The inode is cleared on each miss, so after the loop an empty inode means no row matched.
    inode.clear();
  }
  if (inode.empty()) return 0;
  const std::string link = "socket:[" + inode + "]";
  std::error_code ec;
  for (const auto& process : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = process.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code fdError;
    for (const auto& fd : std::filesystem::directory_iterator(process.path() / "fd", fdError)) {
      std::error_code readError;
      // Read errors leave an empty path, so the fd folders of other users' processes do not match.
      if (std::filesystem::read_symlink(fd.path(), readError).string() == link) return std::stoi(name);
    }
  }
  return 0;
}

// True when `pid` is this process or one started from it.
bool startedHere(pid_t pid) {
  for (int depth = 0; pid > 1 && depth < 16; ++depth) {
    if (pid == ::getpid()) return true;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos) return false;
    // The name in parentheses may itself hold spaces or ')', so the fields are read after the last
    // ')': in "1234 (cmd) S 1200 ..." the state is S and the parent is 1200.
    std::istringstream rest(text.substr(end + 2));
    char state = 0;
    rest >> state >> pid;
  }
  return false;
}

}  // namespace

ListeningPort::ListeningPort(int port) {
  // The socket is non-blocking, so accept4 returns at once if a connection went away between poll
  // and accept.
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof addr;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 64) != 0 ||
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  port_ = ntohs(addr.sin_port);
  taker_ = std::thread([this] { take(); });
}

ListeningPort::~ListeningPort() {
  stop_ = true;
  // take() polls with a 20 ms time-out, so the join waits about one pass.
  if (taker_.joinable()) taker_.join();
  if (fd_ >= 0) ::close(fd_);
}

int ListeningPort::connections() {
  // Two passes that found the queue empty: whatever connected before this call has been counted.
  const long from = quietPasses_;
  // This waits at most 500 sleeps of 10 ms, about 5 s; with no taker thread it returns at once.
  for (int i = 0; i < 500 && quietPasses_ < from + 2 && taker_.joinable(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return ours_;
}

// Each connection is looked at as it comes, while the process that made it still holds it.
void ListeningPort::take() {
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) {
      ++quietPasses_;
      continue;
    }
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    const int c = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (c < 0) continue;
    const pid_t owner = socketOwner(ntohs(peer.sin_port), port_);
    // The connection stays open until after the lookup, so the client's socket is still listed in
    // /proc.
    if (owner != 0 && startedHere(owner)) ++ours_;
    ::close(c);
  }
}

}  // namespace testsupport
