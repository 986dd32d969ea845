// The answers of a firm service whose handshake ping fails, as a loopback service sends them, each
// with the alert the client shows when a person waits on it. A row with a client time-out is one the
// client must give up on: the test sets that time-out on the binding.
#pragma once

#include <string>
#include <vector>

#include "citykit/HttpServer.h"
#include "support/SoapFault.h"

namespace testsupport {

struct FailedPing {
  const char* name;
  citykit::HttpReply reply;
  std::string alert;
  double clientTimeout = 0;  // 0: the binding's own
};

inline std::vector<FailedPing> failedPings() {
  citykit::HttpReply dropped;  // the head, then the connection closes before the promised body
  dropped.headers.emplace_back("Content-Type", "text/xml");
  dropped.body = std::string(400, ' ');
  dropped.dropAfter = 0;
  citykit::HttpReply silent = dropped;  // the head, then nothing until the client hangs up
  silent.stallSeconds = 5;
  citykit::HttpReply noTime;
  noTime.headers.emplace_back("Content-Type", "text/xml");
  noTime.body = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><pingResponseElement>NaN"
                "</pingResponseElement></e:Body></e:Envelope>";
  return {{"HTTP 500", citykit::HttpReply::text(500, "Internal Server Error\n"), "внутренняя ошибка сервера"},
          {"SOAP fault", soapFaultReply("soap:Server", "База недоступна"), "Сервер не выполнил запрос: База недоступна"},
          {"connection dropped", dropped, "Соединение с сервером было прервано."},
          {"time-out", silent, "Время ожидания ответа от сервера истекло.", 0.5},
          {"no usable time", noTime, "Сервер сообщил неверное время."}};
}

}  // namespace testsupport
