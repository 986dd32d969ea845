// The devserver binary as a child on an ephemeral loopback port, stopped with the object.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class DevServerProcess {
 public:
  // Serves `root`, writing its log (where it announces its address) to `log`, and ends by itself after
  // `maxRequests` requests; url() is "http://127.0.0.1:<port>", or empty when it did not come up.
  DevServerProcess(const std::string& root, const std::string& log, std::vector<std::string> extraArgs = {},
                   int maxRequests = 200);
  ~DevServerProcess();
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;
  const std::string& url() const { return url_; }

 private:
  pid_t pid_ = -1;
  std::string url_;
};

// The small town of `citygen server-root --scale 1 --seed 3`, laid out under `folder` (its server
// folder "server", the log "devserver.log") and served; null, with a test failure said, when either
// step fails.
std::unique_ptr<DevServerProcess> serveSmallTown(const std::string& folder, int maxRequests = 50);

}  // namespace testsupport
