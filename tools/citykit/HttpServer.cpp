/*
 * Runs a small HTTP/1.1 server bound to the loopback address only. listenSocket binds the socket
 * and reads back the port the kernel picked; start (on its own thread) or run (on the caller's
 * thread) then enters acceptLoop. acceptLoop polls every 50 ms so stop can end it, and gives each
 * accepted connection a worker thread running serve. serve reads the head, then the body by
 * Content-Length, records the target under the mutex and calls the handler. It then writes the
 * reply with "Connection: close", optionally from a file, paced, cut short or held open. stop
 * joins the accept thread, then the workers, then closes the socket.
 */
#include "citykit/HttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>

#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace citykit {

namespace {
// Covers the statuses this code and its handlers use; any other code goes out with the generic
// phrase "Status".
const char* reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Loops because send may take fewer bytes than asked. MSG_NOSIGNAL makes a peer that has closed
// return an error instead of raising SIGPIPE, and EINTR retries.
bool sendAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// Takes 1 to 128 characters from letters, digits, '_', '-' and '.', not starting with '.'. A slash
// can never pass, so "a.zip" is served while "../x", "sub/a" and ".env" are refused.
bool plainName(const std::string& name) {
  if (name.empty() || name.size() > 128 || name[0] == '.') return false;
  return std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
  });
}

// A head still unfinished past 64 KiB, a Content-Length over 16 MiB, or 10 s without data ends the
// connection with no reply at all.
constexpr size_t kMaxHeader = 64 * 1024;
constexpr size_t kMaxBody = 16 * 1024 * 1024;
constexpr int kReadTimeoutMs = 10000;
}  // namespace

HttpReply HttpReply::text(int status, std::string body) {
  HttpReply r;
  r.status = status;
  r.body = std::move(body);
  r.headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
  return r;
}

HttpServer::HttpServer(HttpHandler handler, int port, size_t maxRequests)
    : handler_(std::move(handler)), port_(port), maxRequests_(maxRequests) {}

HttpServer::~HttpServer() { stop(); }

std::string HttpServer::baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> HttpServer::targets() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return targets_;
}

bool HttpServer::listenSocket() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) return false;
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only, always
  addr.sin_port = htons(static_cast<uint16_t>(port_));
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 64) != 0) {
    platform::Log("cannot listen on 127.0.0.1:%d: %s", port_, std::strerror(errno));
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  // With port 0 the kernel chose an ephemeral port; reading it back makes port() and baseURL()
  // name the real one.
  port_ = ntohs(addr.sin_port);
  return true;
}

bool HttpServer::start() {
  if (!bind()) return false;
  acceptThread_ = std::thread([this] { acceptLoop(); });
  return true;
}

// Binds at most once, so calling bind() and then start() or run() reuses the same socket.
bool HttpServer::bind() { return listenFd_ >= 0 || listenSocket(); }

bool HttpServer::run() {
  if (!bind()) return false;
  acceptLoop();
  return true;
}

// The accept thread is joined first so no worker can be added while workers_ is swapped out;
// workers notice stopping_ within one 50 ms poll, and the socket is closed last. A second call
// finds nothing left to join.
void HttpServer::stop() {
  stopping_ = true;
  if (acceptThread_.joinable()) acceptThread_.join();
  std::vector<std::thread> workers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    workers.swap(workers_);
  }
  for (auto& t : workers) t.join();
  if (listenFd_ >= 0) {
    ::close(listenFd_);
    listenFd_ = -1;
  }
}

void HttpServer::acceptLoop() {
  // served_ counts accepted connections, including malformed ones, so the loop ends after
  // maxRequests_ of them; the socket stays open until stop().
  while (!stopping_ && served_ < maxRequests_) {
    pollfd p{listenFd_, POLLIN, 0};
    int n = ::poll(&p, 1, 50);
    if (n <= 0) continue;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++served_;
    // Threads are only joined in stop(), never detached, so the lock keeps this push safe against
    // stop() swapping the vector.
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.emplace_back([this, fd] {
      serve(fd);
      ::close(fd);
    });
  }
}

void HttpServer::serve(int fd) {
  // Read the head, then the body by its Content-Length.
  std::string buf;
  size_t headEnd = std::string::npos;
  // Waits in 50 ms polls, so 10000 ms is 200 polls. It returns false on timeout, on stop, or when
  // recv reports end of stream or an error, and serve then returns without answering.
  auto readMore = [&]() -> bool {
    pollfd p{fd, POLLIN, 0};
    int waited = 0;
    while (!stopping_) {
      int n = ::poll(&p, 1, 50);
      if (n > 0) break;
      waited += 50;
      if (waited >= kReadTimeoutMs) return false;
    }
    if (stopping_) return false;
    char chunk[8192];
    ssize_t r = ::recv(fd, chunk, sizeof chunk, 0);
    if (r <= 0) return false;
    buf.append(chunk, static_cast<size_t>(r));
    return true;
  };
  while ((headEnd = buf.find("\r\n\r\n")) == std::string::npos) {
    if (buf.size() > kMaxHeader || !readMore()) return;
  }
  HttpRequest req;
  std::string head = buf.substr(0, headEnd);
  size_t lineEnd = head.find("\r\n");
  std::string requestLine = head.substr(0, lineEnd);
  size_t sp1 = requestLine.find(' ');
  // "GET /a?b HTTP/1.1" yields method "GET", target "/a?b", path "/a" and query "b"; a request
  // line with fewer than two spaces closes the connection unanswered.
  size_t sp2 = requestLine.find(' ', sp1 == std::string::npos ? 0 : sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return;
  req.method = requestLine.substr(0, sp1);
  req.target = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t q = req.target.find('?');
  req.path = req.target.substr(0, q);
  req.query = q == std::string::npos ? "" : req.target.substr(q + 1);
  size_t contentLength = 0;
  // Header lines come after the request line. Lines without a colon are skipped, and leading
  // spaces of a value are dropped. Content-Length matches in any case, and a value that is not a
  // number counts as 0.
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string k = line.substr(0, colon), v = line.substr(colon + 1);
      while (!v.empty() && v.front() == ' ') v.erase(v.begin());
      if (strcasecmp(k.c_str(), "Content-Length") == 0) contentLength = std::strtoul(v.c_str(), nullptr, 10);
      req.headers.emplace_back(std::move(k), std::move(v));
    }
    pos = e + 2;
  }
  if (contentLength > kMaxBody) return;
  // The body starts after the 4-byte blank line; any bytes read beyond Content-Length are
  // discarded.
  while (buf.size() < headEnd + 4 + contentLength)
    if (!readMore()) return;
  req.body = buf.substr(headEnd + 4, contentLength);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    targets_.push_back(req.target);
  }

  HttpReply reply = handler_ ? handler_(req) : HttpReply::text(404, "no handler\n");
  std::ifstream file;
  size_t bodyLength = reply.body.size();
  if (!reply.bodyFile.empty()) {
    file.open(reply.bodyFile, std::ios::binary);
    int64_t size = platform::fileSize(reply.bodyFile);
    // The replacement text reply has no bodyFile, so the file branch below is not taken even if
    // the stream did open.
    if (!file || size < 0) reply = HttpReply::text(404, "not found\n");
    else bodyLength = static_cast<size_t>(size);
  }
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
  // Without Content-Length a client can only find the end of the body when the connection closes.
  if (reply.sendLength) out += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
  for (const auto& [k, v] : reply.headers) out += k + ": " + v + "\r\n";
  out += "Connection: close\r\n\r\n";
  if (!sendAll(fd, out.data(), out.size())) return;

  // With a 1000-byte body and dropAfter 300, the header still says 1000 but only 300 bytes are
  // sent before closing.
  size_t limit = std::min(reply.dropAfter, bodyLength);
  // A paced body goes out in pieces of a twentieth of a second each.
  auto sendBody = [&](const char* data, size_t n) {
    if (reply.bytesPerSecond == 0) return sendAll(fd, data, n);
    // Sends bytesPerSecond/20 bytes every 50 ms: 40000 B/s gives 2000-byte pieces. Below 20 B/s
    // each piece is 1 byte, which is faster than asked. It returns false when stopped mid-body.
    const size_t piece = std::max<size_t>(1, reply.bytesPerSecond / 20);
    for (size_t off = 0; off < n && !stopping_; off += piece) {
      if (!sendAll(fd, data + off, std::min(piece, n - off))) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return !stopping_;
  };
  // HEAD gets the full head, including the length, but no body.
  if (req.method != "HEAD") {
    if (reply.bodyFile.empty() || !file.is_open()) {
      if (!sendBody(reply.body.data(), std::min(limit, reply.body.size()))) return;
    } else {
      std::vector<char> chunk(256 * 1024);
      size_t sent = 0;
      while (sent < limit && !stopping_) {
        size_t want = std::min(chunk.size(), limit - sent);
        file.read(chunk.data(), static_cast<std::streamsize>(want));
        size_t got = static_cast<size_t>(file.gcount());
        // A read that returns nothing, for example because the file shrank, ends the connection
        // early.
        if (got == 0 || !sendBody(chunk.data(), got)) return;
        sent += got;
      }
    }
  }
  // Anything the client sends meanwhile is read and dropped; recv returning 0 or an error means
  // the client is gone and ends the wait.
  if (reply.stallSeconds > 0) {
    // Hold the connection open until the client gives up, the time passes or the server stops.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.stallSeconds);
    while (!stopping_ && std::chrono::steady_clock::now() < until) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 50) > 0) {
        char c;
        if (::recv(fd, &c, 1, 0) <= 0) break;
      }
    }
  }
  ::shutdown(fd, SHUT_RDWR);
}

HttpHandler serveFolder(std::string root, std::string prefix) {
  return [root = std::move(root), prefix = std::move(prefix)](const HttpRequest& req) {
    if (req.method != "GET" && req.method != "HEAD") return HttpReply::text(405, "only GET\n");
    // The path already excludes the query, so "/upload/iphone/a.zip?x=1" names "a.zip".
    if (req.path.compare(0, prefix.size(), prefix) != 0) return HttpReply::text(404, "not found\n");
    std::string name = req.path.substr(prefix.size());
    if (!plainName(name)) return HttpReply::text(404, "not found\n");
    std::string file = platform::joinPath(root, name);
    if (!platform::fileExists(file) || platform::isDirectory(file)) return HttpReply::text(404, "not found\n");
    HttpReply r;
    r.bodyFile = file;
    // Only names ending in ".zip" are typed as zip; every other file is sent as UTF-8 plain text.
    r.headers.emplace_back("Content-Type", name.ends_with(".zip") ? "application/zip" : "text/plain; charset=utf-8");
    return r;
  };
}

}  // namespace citykit
