// The devserver binary as a child on an ephemeral loopback port, serving a folder; stopped with the
// object.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class DevServer {
 public:
  // Its standard error goes to `log`, where it announces its address.
  DevServer(const std::string& root, const std::string& log, int maxRequests = 50);
  ~DevServer();
  DevServer(const DevServer&) = delete;
  DevServer& operator=(const DevServer&) = delete;
  // "http://127.0.0.1:<port>", or empty when it did not start.
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

}  // namespace testsupport
