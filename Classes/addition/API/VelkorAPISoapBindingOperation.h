#pragma once
// One call of the firm directory service: writes the envelope of its request record, posts it,
// collects the answer and reports to its delegate once. Every operation of the service is this one
// class, told apart by its row of the operation table.
//
// Reporting: a transfer failure, an answer that is not XML (HTTP error or unexpected type), a
// second authentication challenge, an answer over kMaxAnswerBytes, an empty or unparsable answer,
// and an answer whose Body holds neither the answer nor a fault (or that has no Body) end in
// `error`; otherwise `bodyParts` holds what the Body holds. The operation keeps itself alive until
// it has reported.

#include <memory>
#include <string>

#include "addition/API/APIOperation.h"
#include "addition/API/VelkorAPISoapBindingResponse.h"
#include "platform/net/URLConnection.h"

class VelkorAPISoapBinding;

class VelkorAPISoapBindingOperation : public platform::URLConnectionDelegate,
                                      public std::enable_shared_from_this<VelkorAPISoapBindingOperation> {
 public:
  static constexpr size_t kMaxAnswerBytes = 8u << 20;

  VelkorAPISoapBindingOperation(std::shared_ptr<VelkorAPISoapBinding> binding, VelkorAPISoapBindingResponseDelegate* delegate,
                                const APIOperation& operation, std::shared_ptr<APIRecord> attributes);
  ~VelkorAPISoapBindingOperation() override;

  const APIOperation& operation() const { return operation_; }
  const char* name() const { return operation_.name; }
  // The request record, the very one the caller handed over.
  const std::shared_ptr<APIRecord>& attributes() const { return attributes_; }
  const std::shared_ptr<VelkorAPISoapBinding>& binding() const { return binding_; }
  const std::shared_ptr<VelkorAPISoapBindingResponse>& response() const { return response_; }
  VelkorAPISoapBindingResponseDelegate* delegate() const { return delegate_; }
  // The owner going away: nothing is reported any more and the transfer stops.
  void forgetDelegate();
  bool isFinished() const { return finished_; }

  // Builds the envelope and sends it.
  void main();

  void connectionDidReceiveResponse(platform::URLConnection& connection, const platform::URLResponse& response) override;
  void connectionDidReceiveData(platform::URLConnection& connection, const uint8_t* data, size_t length) override;
  void connectionDidFinishLoading(platform::URLConnection& connection) override;
  void connectionDidFailWithError(platform::URLConnection& connection, const platform::URLError& error) override;

 private:
  friend class VelkorAPISoapBinding;
  void failWith(APIError error);
  void report();
  void send(bool withCredentials);

  std::shared_ptr<VelkorAPISoapBinding> binding_;
  VelkorAPISoapBindingResponseDelegate* delegate_;
  const APIOperation& operation_;
  std::shared_ptr<APIRecord> attributes_;
  std::shared_ptr<VelkorAPISoapBindingResponse> response_;
  std::string responseData_;
  std::shared_ptr<platform::URLConnection> urlConnection_;
  std::shared_ptr<VelkorAPISoapBindingOperation> keepAlive_;
  std::string envelope_;
  bool triedCredentials_ = false;
  bool finished_ = false;
};
