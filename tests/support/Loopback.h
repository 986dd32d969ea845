// Addresses on this machine for tests that need a peer which is not there.
#pragma once

namespace testsupport {

// A loopback port nothing listens on: one the system handed out and that was closed again.
// 0 when no socket could be bound.
int closedLoopbackPort();

// A socket listening on 127.0.0.1:`port` (0: one the system picks) that never accepts on its own:
// whoever connects waits in its queue, where connections() counts them. bound() is false when the
// port was taken.
class ListeningPort {
 public:
  explicit ListeningPort(int port);
  ~ListeningPort();
  ListeningPort(const ListeningPort&) = delete;
  ListeningPort& operator=(const ListeningPort&) = delete;

  bool bound() const { return fd_ >= 0; }
  int port() const { return port_; }
  // Takes every connection made so far and says how many there were.
  int connections();

 private:
  int fd_ = -1;
  int port_ = 0;
  int taken_ = 0;
};

}  // namespace testsupport
