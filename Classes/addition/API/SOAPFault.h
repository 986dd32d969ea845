#pragma once
// A SOAP Fault read from an answer: SOAP 1.1 and 1.2 shapes; in any other namespace an empty fault.

#include <libxml/tree.h>

#include <memory>
#include <optional>
#include <string>

inline constexpr const char* kSOAP11EnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr const char* kSOAP12EnvelopeNamespace = "http://www.w3.org/2003/05/soap-envelope";

class SOAPFault {
 public:
  std::optional<std::string> faultcode, faultstring, faultactor, detail;

  void setFaultcode(std::optional<std::string> v) { faultcode = std::move(v); }
  void setFaultstring(std::optional<std::string> v) { faultstring = std::move(v); }
  void setFaultactor(std::optional<std::string> v) { faultactor = std::move(v); }
  void setDetail(std::optional<std::string> v) { detail = std::move(v); }

  // Reads the Fault element; always gives a fault.
  static std::shared_ptr<SOAPFault> deserializeNode(xmlNodePtr node);

  // The fault string without the server toolkit's exception prefix and stack trace.
  std::string simpleFaultString() const;
};
