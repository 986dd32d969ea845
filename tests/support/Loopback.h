// Addresses on this machine for tests that need a peer which is not there.
#pragma once

#include <atomic>
#include <thread>

namespace testsupport {

// A loopback port nothing listens on: one the system handed out and that was closed again.
// 0 when no socket could be bound.
int closedLoopbackPort();

// A socket listening on 127.0.0.1:`port` (0: one the system picks) that answers nobody: it takes
// each connection as it comes and closes it. connections() counts those made by this process and the
// processes it started (other programs on the machine may connect too: they are not counted).
// bound() is false when the port was taken.
class ListeningPort {
 public:
  explicit ListeningPort(int port);
  ~ListeningPort();
  ListeningPort(const ListeningPort&) = delete;
  ListeningPort& operator=(const ListeningPort&) = delete;

  bool bound() const { return fd_ >= 0; }
  int port() const { return port_; }
  // Once the connections made so far have been looked at.
  int connections();

 private:
  void take();

  int fd_ = -1;
  int port_ = 0;
  std::atomic<int> ours_{0};
  std::atomic<long> quietPasses_{0};
  std::atomic<bool> stop_{false};
  std::thread taker_;
};

}  // namespace testsupport
