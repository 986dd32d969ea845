#pragma once
// What one call of the firm directory service ends with: the answer's parts in document order (the
// answer value and faults), or the error of a transfer that failed.

#include <optional>
#include <string>
#include <vector>

#include "addition/API/SOAPAnswer.h"

struct APIError {
  std::string domain;
  long code = 0;
  std::string localizedDescription;
};

inline constexpr const char* kSoapHTTPErrorDomain = "VelkorAPISoapBindingResponseHTTP";
inline constexpr const char* kSoapXMLErrorDomain = "VelkorAPISoapBindingResponseXML";
inline constexpr const char* kAuthenticationErrorDomain = "Connection Authentication";
inline constexpr const char* kURLErrorDomain = "NSURLErrorDomain";

class VelkorAPISoapBindingResponse {
 public:
  std::vector<std::string> headers;  // SOAP header parts; the service sends none
  std::optional<std::vector<SOAPBodyPart>> bodyParts;
  std::optional<APIError> error;
};

class VelkorAPISoapBindingOperation;

class VelkorAPISoapBindingResponseDelegate {
 public:
  virtual ~VelkorAPISoapBindingResponseDelegate() = default;
  // Called exactly once per operation that has a delegate.
  virtual void operationCompletedWithResponse(VelkorAPISoapBindingOperation& operation,
                                              VelkorAPISoapBindingResponse& response) = 0;
};
