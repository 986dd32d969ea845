// A firm service's SOAP 1.1 fault as a loopback service answers it (HTTP 500, text/xml).
#pragma once

#include <string>

#include "citykit/HttpServer.h"

namespace testsupport {

inline citykit::HttpReply soapFaultReply(const std::string& code, const std::string& text) {
  citykit::HttpReply reply;
  reply.status = 500;
  reply.headers.emplace_back("Content-Type", "text/xml; charset=utf-8");
  reply.body = "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault><faultcode>" + code +
               "</faultcode><faultstring>" + text + "</faultstring></soap:Fault></soap:Body></soap:Envelope>";
  return reply;
}

}  // namespace testsupport
