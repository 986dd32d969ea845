#pragma once
// A small HTTP/1.1 server on POSIX sockets, listening on 127.0.0.1 only: the local update server
// (devserver) and the peer of the end-to-end tests. One connection per request ("Connection:
// close"), a thread per connection, bounded in requests and in time, stopped by its destructor.

#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace citykit {

struct HttpRequest {
  std::string method;
  std::string target;  // path and query as sent
  std::string path;    // target before "?"
  std::string query;   // after "?", without it
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // A file streamed as the body instead of `body` (large archives).
  std::string bodyFile;
  // Whether a Content-Length header is sent; when not, the body ends with the connection.
  bool sendLength = true;
  // Close the connection after this many body bytes (a peer that drops mid-body).
  size_t dropAfter = std::numeric_limits<size_t>::max();
  // After the bytes above, wait this long (or until the client hangs up) before closing.
  double stallSeconds = 0;
  // The body at about this rate (a slow network); 0: as fast as the socket takes it.
  size_t bytesPerSecond = 0;

  static HttpReply text(int status, std::string body);
};

using HttpHandler = std::function<HttpReply(const HttpRequest&)>;

class HttpServer {
 public:
  // Binds 127.0.0.1:port (0: an ephemeral port). Serves at most maxRequests requests.
  explicit HttpServer(HttpHandler handler, int port = 0, size_t maxRequests = 1000);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Starts listening and serving on a thread of its own; false (and logged) when binding failed.
  bool start();
  // Binds without serving yet (port() is then known).
  bool bind();
  // Serves on the calling thread until stop() or the request bound (the devserver's main); binds
  // first when bind() was not called.
  bool run();
  void stop();
  // Asks the loops to end without waiting for them (safe in a signal handler).
  void requestStop() { stopping_ = true; }

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string baseURL() const;
  // Targets of the requests served so far, in arrival order.
  std::vector<std::string> targets() const;

 private:
  bool listenSocket();
  void acceptLoop();
  void serve(int fd);

  HttpHandler handler_;
  int port_;
  size_t maxRequests_;
  int listenFd_ = -1;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> served_{0};
  std::thread acceptThread_;
  mutable std::mutex mutex_;
  std::vector<std::thread> workers_;
  std::vector<std::string> targets_;
};

// Serves the files of `root` under `prefix` (default "/upload/iphone/"): the name after the prefix,
// without its query, names a file directly in `root`. Names are short plain names (letters, digits,
// "_", "-", "."), never hidden files; anything else is 404. Files are sent with Content-Length.
HttpHandler serveFolder(std::string root, std::string prefix = "/upload/iphone/");

}  // namespace citykit
