#pragma once
// A one-shot HTTP GET (or POST with a body) outside the SOAP service, for firm pictures: the answer
// goes to a finish handler, a failure to an error handler, both on a later pass of the run loop. A
// process-wide count of the live requests keeps the network activity indicator up.
//
// Only http and https addresses are fetched (anything else reaches the error handler); an HTTP
// error status is an answer like any other; answers over kMaxBytes fail. A request lives until its
// handler has run, or until it ends when it has none.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/URLConnection.h"

class APIGetRequest : public platform::URLConnectionDelegate, public std::enable_shared_from_this<APIGetRequest> {
 public:
  using Handler = std::function<void(const std::shared_ptr<APIGetRequest>&)>;
  static constexpr size_t kMaxBytes = 16u << 20;
  static constexpr double kTimeout = 30;
  static constexpr const char* kUserAgent =
      "Mozilla/5.0 (iPhone; U; CPU iPhone OS 3_1_2 like Mac OS X; en-us) AppleWebKit/528.18 (KHTML, like Gecko) "
      "Version/4.0 Mobile/7D11 Safari/528.16";

  APIGetRequest() = default;
  ~APIGetRequest() override;

  std::shared_ptr<platform::URLConnection> Connection;
  std::string Data;
  int Type = 0;
  // The caller's context: the record the fetched picture belongs to, and room for more.
  std::shared_ptr<void> Args0, Args1, Args2, Args3;
  Handler FinishSelector, ErrorSelector;
  int ErrorCode = 0;
  std::string RequestResource;
  std::optional<std::string> BodyContentResource;
  std::optional<platform::URLRequest> URLRequest;
  // Not counted for the activity indicator.
  bool IgnoreCounter = false;

  // Prepares the request: a POST with the body, or a GET with a browser's User-Agent.
  void CreateRequest(const std::string& address, const std::optional<std::string>& body);
  // Starts the prepared request when `start`; does nothing without one.
  void InitRequest(bool start);
  void Start();
  // Prepares and starts again with the same address and body.
  void restart();

  // Requests started and not yet ended (not counting IgnoreCounter ones).
  static int liveRequests();

  void connectionDidReceiveResponse(platform::URLConnection&, const platform::URLResponse&) override {}
  void connectionDidReceiveData(platform::URLConnection& connection, const uint8_t* data, size_t length) override;
  void connectionDidFinishLoading(platform::URLConnection& connection) override;
  void connectionDidFailWithError(platform::URLConnection& connection, const platform::URLError& error) override;

 private:
  void end(bool finished);
  std::shared_ptr<APIGetRequest> keepAlive_;
  bool counted_ = false;
};
