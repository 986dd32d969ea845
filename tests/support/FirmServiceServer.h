// The firm directory service of a screen test on loopback: an HTTP server in front of it, made the
// API server of the application started next. The sending of a review, and a registration, are
// answered in the service's place while the test sets an answer for them.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "citykit/FirmService.h"
#include "citykit/HttpServer.h"
#include "platform/base/ServiceAddresses.h"
#include "support/NoServices.h"

namespace testsupport {

inline const std::optional<citykit::HttpReply> kTheServiceAnswers;

// Every request is handled under `mutex`, which the test holds while it seeds or reads the service.
inline std::unique_ptr<citykit::HttpServer> serveFirmService(
    citykit::FirmService& service, std::mutex& mutex, const std::optional<citykit::HttpReply>& answerReview,
    const std::optional<citykit::HttpReply>& answerRegistration = kTheServiceAnswers) {
  auto server = std::make_unique<citykit::HttpServer>(
      [&service, &mutex, &answerReview, &answerRegistration](const citykit::HttpRequest& r) -> citykit::HttpReply {
        std::lock_guard lock(mutex);
        if (answerReview && r.body.find("addFirmResponse") != std::string::npos) return *answerReview;
        if (answerRegistration && r.body.find("registerClientRequestElement") != std::string::npos)
          return *answerRegistration;
        if (r.path.rfind("/photos/", 0) == 0) return service.handlePhoto(r);
        if (r.path.rfind("/api/", 0) == 0) return service.handleAPI(r);
        return citykit::HttpReply::text(404, "not found\n");
      },
      0, 400);
  if (!server->start()) return nullptr;
  platform::ServiceAddresses a = testsupport::noServices();
  a.apiServer = server->baseURL();
  platform::setServiceAddresses(a);
  return server;
}

}  // namespace testsupport
