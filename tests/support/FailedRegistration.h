// The answers of a firm service whose registration gives no key, as a loopback service sends them,
// each with the alert the client shows when a person waits on it.
#pragma once

#include <string>
#include <vector>

#include "citykit/HttpServer.h"

namespace testsupport {

struct FailedRegistration {
  const char* name;
  citykit::HttpReply reply;
  std::string alert;
};

inline std::vector<FailedRegistration> failedRegistrations() {
  citykit::HttpReply dropped;  // the head, then the connection closes before the promised body
  dropped.headers.emplace_back("Content-Type", "text/xml");
  dropped.body = std::string(400, ' ');
  dropped.dropAfter = 0;
  citykit::HttpReply notAKey;
  notAKey.headers.emplace_back("Content-Type", "text/xml");
  notAKey.body = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><registerClientResponseElement>"
                 "<login>dev-9</login><private_key>not a key</private_key></registerClientResponseElement></e:Body></e:Envelope>";
  citykit::HttpReply empty;
  empty.headers.emplace_back("Content-Type", "text/xml");
  return {{"HTTP 500", citykit::HttpReply::text(500, "Internal Server Error\n"), "внутренняя ошибка сервера"},
          {"connection dropped", dropped, "Соединение с сервером было прервано."},
          {"not a PEM key", notAKey, "Сервер не выдал ключ для запросов."},
          {"empty answer", empty, "Errors while parsing returned XML"}};
}

}  // namespace testsupport
