// socat as a child on an ephemeral loopback port: it ends TLS with a given certificate and passes
// the bytes on to a plain loopback port. Stopped, with the connections it forked, with the object.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class TlsTerminator {
 public:
  // `log` receives socat's messages; port() is 0 when it did not come up (no socat program, say).
  TlsTerminator(const std::string& certificate, const std::string& key, int targetPort, const std::string& log);
  ~TlsTerminator();
  TlsTerminator(const TlsTerminator&) = delete;
  TlsTerminator& operator=(const TlsTerminator&) = delete;
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace testsupport
