#pragma once
// An asynchronous HTTP(S) transfer driven by the main run loop (libcurl's multi interface under it).
//
// Callbacks arrive on the run loop, never from inside a start() or cancel() call, in the order
// response -> data... -> finished, or -> failed at any point. After cancel() (or after the last
// reference to the connection is dropped) nothing more is delivered. Time-outs count real time, on
// either clock of the run loop (see RunLoop::scheduleRealTimer). Only http and https URLs are
// fetched; https verifies the peer and its name. No compressed transfer encoding is asked for, so
// the announced length is the length of the bytes delivered.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runloop/RunLoop.h"

struct curl_slist;

namespace platform {

class URLConnection;

// The slowest the application's transfers from its servers may come (the city list, a city archive, a
// camera picture): fewer than `bytesPerSecond` bytes a second over a window of `window` seconds
// gives the transfer up as a silent server is, so that a server trickling bytes cannot hold it for
// good, while a slow link that works finishes however long it takes. Tests shorten the window.
struct RateFloor {
  double bytesPerSecond = 1024;
  double window = 60;
};

struct URLRequest {
  std::string url;
  std::string method = "GET";  // GET or POST (any other token is sent as given)
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;            // sent with POST
  double timeoutInterval = 60;  // seconds without progress (connecting or receiving) before failing
  // A floor on the rate: fewer than minimumBytesPerSecond x rateWindow bytes moved in a window of
  // rateWindow seconds (the windows follow each other from the start) fails the transfer as timed
  // out, so that a peer trickling bytes is given up as one that falls silent is. 0: no floor.
  double minimumBytesPerSecond = 0;
  double rateWindow = 60;

  void setRateFloor(const RateFloor& floor) {
    minimumBytesPerSecond = floor.bytesPerSecond;
    rateWindow = floor.window;
  }

  static URLRequest get(std::string url, double timeout = 60) {
    URLRequest r;
    r.url = std::move(url);
    r.timeoutInterval = timeout;
    return r;
  }
};

struct URLResponse {
  long statusCode = 0;
  int64_t expectedContentLength = -1;  // -1 when the server announced none
  std::string url;                     // the final address after redirects
  std::vector<std::pair<std::string, std::string>> headers;
  // The first header of that name (case-insensitive), empty when there is none.
  std::string header(const std::string& name) const;
};

struct URLError {
  enum Kind { Unsupported, TimedOut, CannotConnect, ConnectionLost, Security, Other };
  Kind kind = Other;
  std::string message;
};

class URLConnectionDelegate {
 public:
  virtual ~URLConnectionDelegate() = default;
  virtual void connectionDidReceiveResponse(URLConnection& connection, const URLResponse& response) = 0;
  virtual void connectionDidReceiveData(URLConnection& connection, const uint8_t* data, size_t length) = 0;
  virtual void connectionDidFinishLoading(URLConnection& connection) = 0;
  virtual void connectionDidFailWithError(URLConnection& connection, const URLError& error) = 0;
};

// A delegate made of functions, for callers that prefer lambdas. Empty functions are skipped.
struct URLCallbacks : URLConnectionDelegate {
  std::function<void(URLConnection&, const URLResponse&)> onResponse;
  std::function<void(URLConnection&, const uint8_t*, size_t)> onData;
  std::function<void(URLConnection&)> onFinish;
  std::function<void(URLConnection&, const URLError&)> onFail;
  void connectionDidReceiveResponse(URLConnection& c, const URLResponse& r) override {
    if (onResponse) onResponse(c, r);
  }
  void connectionDidReceiveData(URLConnection& c, const uint8_t* d, size_t n) override {
    if (onData) onData(c, d, n);
  }
  void connectionDidFinishLoading(URLConnection& c) override {
    if (onFinish) onFinish(c);
  }
  void connectionDidFailWithError(URLConnection& c, const URLError& e) override {
    if (onFail) onFail(c, e);
  }
};

class URLConnection : public std::enable_shared_from_this<URLConnection> {
 public:
  // Starts the transfer at once. The delegate is not owned and must outlive the transfer or
  // cancel it first. Dropping the last reference cancels.
  static std::shared_ptr<URLConnection> start(URLRequest request, URLConnectionDelegate* delegate);
  ~URLConnection();
  URLConnection(const URLConnection&) = delete;
  URLConnection& operator=(const URLConnection&) = delete;

  // Stops the transfer; no callback follows, not even one already due.
  void cancel();
  bool isActive() const { return active_; }
  const URLRequest& request() const { return request_; }

  // Transfers running in the process (tests wait for zero).
  static int activeCount();

  // A PEM file of certificate authorities that https peers may also be signed by (a private service,
  // a test's own authority); empty, the default, leaves the system's store alone. Peer and host name
  // are verified either way. Applies to the transfers started afterwards, in the whole process.
  static void setCertificateAuthorityFile(std::string path);
  static const std::string& certificateAuthorityFile();

 private:
  struct Private;
  friend struct Private;
  URLConnection(URLRequest request, URLConnectionDelegate* delegate);
  size_t headerLine(const std::string& line);
  size_t bodyBytes(const uint8_t* data, size_t length);
  void captureResponse();
  // `self` is the only reference held while delegates run: when it is the last one afterwards, the
  // caller dropped the connection inside the callback, which cancels it.
  void flushPending(std::shared_ptr<URLConnection> self);
  void finish(std::shared_ptr<URLConnection> self, int curlResult);
  void fail(std::shared_ptr<URLConnection> self, const URLError& error);
  bool abandoned(const std::shared_ptr<URLConnection>& self);
  // Fails the transfer once `seconds` pass without a byte sent or received; checks in `wait`.
  void watchSilence(double seconds, double wait);
  // Fails the transfer when a window of the request's rate floor moved too few bytes.
  void watchRate();

  URLRequest request_;
  URLConnectionDelegate* delegate_;
  bool active_ = false;
  void* easy_ = nullptr;
  ::curl_slist* headerList_ = nullptr;
  // Gathered while libcurl runs; delivered once it has returned.
  std::vector<std::pair<std::string, std::string>> headers_;
  bool responseDelivered_ = false;
  bool responseReady_ = false;
  URLResponse response_;
  std::vector<uint8_t> pending_;
  std::string errorBuffer_;
  TimerRef silenceTimer_;
  TimerRef rateTimer_;
  double lastProgress_ = 0;  // real time
  int64_t bytesMoved_ = 0;   // sent and received, as libcurl counts them
  int64_t windowStartBytes_ = 0;
};

// The network activity indicator: a count of the transfers running plus the host's own switch. The
// application object reads and sets this same switch, so screens may use either.
void setNetworkActivityIndicatorVisible(bool visible);
bool networkActivityIndicatorVisible();
// The switch alone, without the running transfers.
bool networkActivityIndicatorSwitch();

}  // namespace platform
