// The firm directory service of a screen test on loopback: an HTTP server in front of it, made the
// API server of the application started next. The sending of a review is answered in the service's
// place while the test sets an answer for it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "citykit/FirmService.h"
#include "citykit/HttpServer.h"
#include "platform/base/ServiceAddresses.h"

namespace testsupport {

// Every request is handled under `mutex`, which the test holds while it seeds or reads the service.
inline std::unique_ptr<citykit::HttpServer> serveFirmService(citykit::FirmService& service, std::mutex& mutex,
                                                             const std::optional<citykit::HttpReply>& answerReview) {
  auto server = std::make_unique<citykit::HttpServer>(
      [&service, &mutex, &answerReview](const citykit::HttpRequest& r) -> citykit::HttpReply {
        std::lock_guard lock(mutex);
        if (answerReview && r.body.find("addFirmResponse") != std::string::npos) return *answerReview;
        if (r.path.rfind("/photos/", 0) == 0) return service.handlePhoto(r);
        if (r.path.rfind("/api/", 0) == 0) return service.handleAPI(r);
        return citykit::HttpReply::text(404, "not found\n");
      },
      0, 400);
  if (!server->start()) return nullptr;
  platform::ServiceAddresses a;
  a.apiServer = server->baseURL();
  platform::setServiceAddresses(a);
  return server;
}

}  // namespace testsupport
