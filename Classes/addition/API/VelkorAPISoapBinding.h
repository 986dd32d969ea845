#pragma once
// The firm directory service's SOAP 1.1 binding: the service address and the transfer settings,
// and for every operation an asynchronous form (reports to a delegate) and a synchronous one
// (spins the run loop until its answer). The operations come from the operation table.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "addition/API/APIOperation.h"
#include "addition/API/VelkorAPISoapBindingOperation.h"
#include "addition/API/VelkorAPISoapBindingResponse.h"

class VelkorAPISoapBinding : public VelkorAPISoapBindingResponseDelegate,
                             public std::enable_shared_from_this<VelkorAPISoapBinding> {
 public:
  // `address`: the API base address, an absolute http(s) address ending in "/": the endpoint, the
  // namespace of the messages and the start of every SOAPAction.
  static std::shared_ptr<VelkorAPISoapBinding> initWithAddress(const std::string& address);
  ~VelkorAPISoapBinding() override;

  std::string address;
  double defaultTimeout = 10.0;
  // Name and value of each cookie; none until an answer set the list (every answer replaces it).
  std::optional<std::vector<std::pair<std::string, std::string>>> cookies;
  // Writes each transfer to the log, with passwords, tokens and keys blanked out.
  bool logXMLInOut = false;
  bool synchronousOperationComplete = false;
  std::optional<std::string> authUsername, authPassword;

  void addCookie(std::optional<std::pair<std::string, std::string>> cookie);

#define API_OPERATION(op, path, request, kind, answer)                                                 \
  void op##AsyncUsingAttributes(std::shared_ptr<VelkorAPISvc_##request> attributes,                     \
                                VelkorAPISoapBindingResponseDelegate* delegate) {                       \
    performAsynchronousOperation(makeOperation(#op, std::move(attributes), delegate));                 \
  }                                                                                                     \
  std::shared_ptr<VelkorAPISoapBindingResponse> op##UsingAttributes(std::shared_ptr<VelkorAPISvc_##request> attributes) { \
    return performSynchronousOperation(makeOperation(#op, std::move(attributes), this));               \
  }
#include "addition/API/APIOperations.def"
#undef API_OPERATION

  // Any operation by its row (the same as the named forms).
  std::shared_ptr<VelkorAPISoapBindingOperation> makeOperation(const char* name, std::shared_ptr<APIRecord> attributes,
                                                               VelkorAPISoapBindingResponseDelegate* delegate);
  void performAsynchronousOperation(const std::shared_ptr<VelkorAPISoapBindingOperation>& operation);
  std::shared_ptr<VelkorAPISoapBindingResponse> performSynchronousOperation(
      const std::shared_ptr<VelkorAPISoapBindingOperation>& operation);
  void operationCompletedWithResponse(VelkorAPISoapBindingOperation& operation, VelkorAPISoapBindingResponse& response) override;

  // Posts the envelope with the operation as the connection's delegate.
  void sendHTTPCallUsingBody(const std::string& body, const std::string& soapAction, VelkorAPISoapBindingOperation& operation,
                             bool withCredentials = false);

  // Stops reporting to `delegate` (its owner is going away) and ends those transfers.
  void forgetDelegate(VelkorAPISoapBindingResponseDelegate* delegate);

 private:
  VelkorAPISoapBinding() = default;
  std::vector<std::weak_ptr<VelkorAPISoapBindingOperation>> live_;
};

// The text with the content of elements that carry secrets (passwords, tokens, keys) blanked out.
std::string RedactSecretsForLog(const std::string& text);
