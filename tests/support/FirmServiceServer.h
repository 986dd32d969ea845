// The firm directory service of a screen test on loopback: an HTTP server in front of it, made the
// API server of the application started next. The sending of a review, a registration and a ping are
// answered in the service's place while the test sets an answer for them, and the service's answer
// to a review can be made to come late.
#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "citykit/FirmService.h"
#include "citykit/HttpServer.h"
#include "platform/base/ServiceAddresses.h"
#include "support/NoServices.h"

namespace testsupport {

// What the test answers in the service's place; none: the service answers.
struct ServiceAnswers {
  std::optional<citykit::HttpReply> review, registration, ping;
  // Seconds the service's answer to a review comes after it stored the review (a slow service).
  double reviewDelay = 0;
};

// Every request is handled under `mutex`, which the test holds while it seeds or reads the service
// or changes `answers`; a late answer waits outside it.
inline std::unique_ptr<citykit::HttpServer> serveFirmService(citykit::FirmService& service, std::mutex& mutex,
                                                            const ServiceAnswers& answers) {
  auto server = std::make_unique<citykit::HttpServer>(
      [&service, &mutex, &answers](const citykit::HttpRequest& r) -> citykit::HttpReply {
        const bool review = r.body.find("addFirmResponse") != std::string::npos;
        double delay = 0;
        citykit::HttpReply reply;
        {
          std::lock_guard lock(mutex);
          if (answers.review && review) return *answers.review;
          if (answers.registration && r.body.find("registerClientRequestElement") != std::string::npos)
            return *answers.registration;
          if (answers.ping && r.body.find("pingRequestElement") != std::string::npos) return *answers.ping;
          if (r.path.rfind("/photos/", 0) == 0) return service.handlePhoto(r);
          if (r.path.rfind("/api/", 0) != 0) return citykit::HttpReply::text(404, "not found\n");
          reply = service.handleAPI(r);
          if (review) delay = answers.reviewDelay;
        }
        if (delay > 0) std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        return reply;
      },
      0, 400);
  if (!server->start()) return nullptr;
  platform::ServiceAddresses a = testsupport::noServices();
  a.apiServer = server->baseURL();
  platform::setServiceAddresses(a);
  return server;
}

}  // namespace testsupport
