/*
 * Runs HTTP and HTTPS requests on libcurl's multi interface, driven by the run loop. Private owns
 * the single multi handle, turns libcurl's socket and timer requests into run loop fd watches and
 * timers, and after each socket action hands gathered headers, body bytes and completions to the
 * connections. A connection lives in a shared_ptr and the map keeps only weak pointers, so
 * dropping the last owner ends it. Delegate calls come from run loop tasks and timers after
 * libcurl has returned, never inside a libcurl callback, and after each the connection checks
 * whether it was cancelled or let go.
 */
#include "platform/net/URLConnection.h"

#include <curl/curl.h>
#include <poll.h>
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/runloop/RunLoop.h"

namespace platform {

namespace {
// Connections started and not yet cancelled; start adds one, cancel takes it back.
int gActive = 0;
bool gIndicatorSwitch = false;
std::string gCertificateAuthorityFile;

bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t n = std::char_traits<char>::length(prefix);
  return s.size() >= n && strncasecmp(s.c_str(), prefix, n) == 0;
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}
}  // namespace

std::string URLResponse::header(const std::string& name) const {
  for (const auto& [k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
  return {};
}

void setNetworkActivityIndicatorVisible(bool visible) { gIndicatorSwitch = visible; }
bool networkActivityIndicatorVisible() { return gIndicatorSwitch || gActive > 0; }
bool networkActivityIndicatorSwitch() { return gIndicatorSwitch; }
int URLConnection::activeCount() { return gActive; }
void URLConnection::setCertificateAuthorityFile(std::string path) { gCertificateAuthorityFile = std::move(path); }
const std::string& URLConnection::certificateAuthorityFile() { return gCertificateAuthorityFile; }

// The one multi handle of the process and the run loop hooks it asks for.
struct URLConnection::Private {
  CURLM* multi = nullptr;
  std::map<curl_socket_t, int> watches;  // socket -> run loop watch id
  TimerRef timer;
  std::map<CURL*, std::weak_ptr<URLConnection>> connections;

  static Private& get() {
    static Private p;
    // libcurl's global state and the multi handle are set up on first use, with this object as the
    // data for both callbacks.
    if (!p.multi) {
      curl_global_init(CURL_GLOBAL_DEFAULT);
      p.multi = curl_multi_init();
      curl_multi_setopt(p.multi, CURLMOPT_SOCKETFUNCTION, &Private::onSocket);
      curl_multi_setopt(p.multi, CURLMOPT_SOCKETDATA, &p);
      curl_multi_setopt(p.multi, CURLMOPT_TIMERFUNCTION, &Private::onTimer);
      curl_multi_setopt(p.multi, CURLMOPT_TIMERDATA, &p);
    }
    return p;
  }

  static int onSocket(CURL*, curl_socket_t s, int what, void* userp, void*) {
    auto* p = static_cast<Private*>(userp);
    // Every call drops the socket's old watch first, so a change of wanted events becomes a fresh
    // watch and REMOVE leaves none.
    auto it = p->watches.find(s);
    if (it != p->watches.end()) {
      RunLoop::main().unwatchFd(it->second);
      p->watches.erase(it);
    }
    if (what == CURL_POLL_REMOVE) return 0;
    short events = 0;
    if (what & CURL_POLL_IN) events |= POLLIN;
    if (what & CURL_POLL_OUT) events |= POLLOUT;
    p->watches[s] = RunLoop::main().watchFd(s, events, [p, s](short revents) {
      int flags = 0;
      // A hang-up counts as readable so libcurl reads the close; errors and bad descriptors go to
      // libcurl as CSELECT_ERR.
      if (revents & (POLLIN | POLLHUP)) flags |= CURL_CSELECT_IN;
      if (revents & POLLOUT) flags |= CURL_CSELECT_OUT;
      if (revents & (POLLERR | POLLNVAL)) flags |= CURL_CSELECT_ERR;
      p->act(s, flags);
    });
    return 0;
  }

  static int onTimer(CURLM*, long timeoutMs, void* userp) {
    auto* p = static_cast<Private*>(userp);
    if (p->timer) p->timer->invalidate();
    p->timer.reset();
    // A negative time-out means libcurl wants no timer; the old one is already gone.
    if (timeoutMs < 0) return 0;
    // libcurl must not be re-entered from its own callback: act on a later pass of the loop.
    p->timer = RunLoop::main().scheduleTimer(static_cast<double>(timeoutMs) / 1000.0, false,
                                             [p] { p->act(CURL_SOCKET_TIMEOUT, 0); });
    return 0;
  }

  static size_t onHeader(char* data, size_t size, size_t n, void* userp) {
    // Returns what the connection handled; a count other than the bytes given makes libcurl abort
    // the transfer.
    return static_cast<URLConnection*>(userp)->headerLine(std::string(data, size * n));
  }
  static size_t onBody(char* data, size_t size, size_t n, void* userp) {
    return static_cast<URLConnection*>(userp)->bodyBytes(reinterpret_cast<const uint8_t*>(data), size * n);
  }
  static int onProgress(void* userp, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* c = static_cast<URLConnection*>(userp);
    const int64_t moved = static_cast<int64_t>(dlnow) + static_cast<int64_t>(ulnow);
    // Only a change in the bytes moved counts as progress, so callbacks during silence do not
    // reset the silence timer.
    if (moved != c->bytesMoved_) {
      c->bytesMoved_ = moved;
      c->lastProgress_ = RunLoop::realNow();
    }
    return 0;
  }

  void act(curl_socket_t s, int flags) {
    int running = 0;
    curl_multi_socket_action(multi, s, flags, &running);
    deliver();
  }

  // Hands what libcurl gathered to the delegates, outside of any libcurl call, so that a delegate
  // may cancel, drop or start connections freely.
  void deliver() {
    // Weak pointers are copied first because a delegate may cancel connections, which erases them
    // from the map being read.
    std::vector<std::weak_ptr<URLConnection>> live;
    for (auto& [easy, weak] : connections) live.push_back(weak);
    for (auto& weak : live)
      if (auto c = weak.lock()) {
        URLConnection* raw = c.get();
        raw->flushPending(std::move(c));
      }

    int left = 0;
    // Drains libcurl's finished transfers after the data has gone out, so each delegate sees its
    // last bytes before the completion.
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = connections.find(msg->easy_handle);
      if (it == connections.end()) continue;
      auto c = it->second.lock();
      if (!c || !c->active_) continue;
      CURLcode result = msg->data.result;
      URLConnection* raw = c.get();
      raw->finish(std::move(c), result);
    }
  }
};

URLConnection::URLConnection(URLRequest request, URLConnectionDelegate* delegate)
    : request_(std::move(request)), delegate_(delegate) {}

URLConnection::~URLConnection() { cancel(); }

std::shared_ptr<URLConnection> URLConnection::start(URLRequest request, URLConnectionDelegate* delegate) {
  std::shared_ptr<URLConnection> c(new URLConnection(std::move(request), delegate));
  auto& p = Private::get();
  // The count rises even for an address refused below; cancel, reached through fail or the
  // destructor, takes it back.
  c->active_ = true;
  ++gActive;
  if (!startsWithNoCase(c->request_.url, "http://") && !startsWithNoCase(c->request_.url, "https://")) {
    // Told on a later pass, like every other outcome.
    std::weak_ptr<URLConnection> weak = c;
    RunLoop::main().post([weak] {
      if (auto conn = weak.lock(); conn && conn->active_) conn->fail(conn, URLError{URLError::Unsupported, "only http and https addresses are fetched"});
    });
    return c;
  }
  CURL* easy = curl_easy_init();
  c->easy_ = easy;
  // A buffer of CURL_ERROR_SIZE plus one, all zero, so a transfer that sets no message leaves it
  // empty.
  c->errorBuffer_.assign(CURL_ERROR_SIZE + 1, '\0');
  curl_easy_setopt(easy, CURLOPT_URL, c->request_.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // Redirects are followed, at most five, and only to http or https.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!gCertificateAuthorityFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, gCertificateAuthorityFile.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // Idle connections are not kept: nothing of a finished transfer stays in the run loop.
  curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, c->errorBuffer_.data());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, c.get());
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Private::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, c.get());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Private::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, c.get());
  // A time-out of zero or less means 60 s; it bounds the connect phase and, through watchSilence,
  // each stretch of silence.
  double timeout = c->request_.timeoutInterval > 0 ? c->request_.timeoutInterval : 60;
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
  // The time-out counts silence, not the length of the whole transfer, in real time: libcurl's own
  // low-speed check averages over whole seconds and let a 10 s time-out run to ~16 s.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Private::onProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, c.get());
  c->lastProgress_ = RunLoop::realNow();
  c->watchSilence(timeout, timeout);
  if (c->request_.minimumBytesPerSecond > 0 && c->request_.rateWindow > 0) c->watchRate();
  for (const auto& [k, v] : c->request_.headers)
    c->headerList_ = curl_slist_append(c->headerList_, (k + ": " + v).c_str());
  if (c->request_.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(c->request_.body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, c->request_.body.c_str());
    // An empty Expect header keeps libcurl from sending Expect: 100-continue and waiting for its
    // answer before the body.
    c->headerList_ = curl_slist_append(c->headerList_, "Expect:");
  } else if (c->request_.method != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, c->request_.method.c_str());
  }
  if (c->headerList_) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, c->headerList_);
  // Registered before the handle is added, so deliver can find the connection once libcurl reports
  // on it.
  p.connections[easy] = c;
  curl_multi_add_handle(p.multi, easy);
  return c;
}

// One timer per connection: progress only moves the mark, and the timer then sleeps again for
// what is left of the silence allowed.
void URLConnection::watchSilence(double seconds, double wait) {
  // The timer holds only a weak pointer, so it does not keep the connection alive; start creates
  // the connection in a shared_ptr, so the pointer is set.
  std::weak_ptr<URLConnection> weak = weak_from_this();
  silenceTimer_ = RunLoop::main().scheduleRealTimer(wait, [weak, seconds] {
    auto c = weak.lock();
    if (!c || !c->active_) return;
    const double quiet = RunLoop::realNow() - c->lastProgress_;
    // Example: with 10 s allowed and 7 s quiet, the timer sleeps 3 s more; at 10 s of silence the
    // connection fails.
    if (quiet < seconds) return c->watchSilence(seconds, seconds - quiet);
    c->fail(c, URLError{URLError::TimedOut, "no answer for " + std::to_string(static_cast<int>(std::ceil(seconds))) + " s"});
  });
}

void URLConnection::watchRate() {
  std::weak_ptr<URLConnection> weak = weak_from_this();
  // Bytes moved at the window's start; each window is measured against its own start.
  windowStartBytes_ = bytesMoved_;
  rateTimer_ = RunLoop::main().scheduleRealTimer(request_.rateWindow, [weak] {
    auto c = weak.lock();
    if (!c || !c->active_) return;
    const double floor = c->request_.minimumBytesPerSecond, window = c->request_.rateWindow;
    // Example: 1000 bytes a second over a 5 s window needs 5000 bytes moved in that window, or the
    // connection fails.
    if (static_cast<double>(c->bytesMoved_ - c->windowStartBytes_) >= floor * window) return c->watchRate();
    c->fail(c, URLError{URLError::TimedOut, format("less than %g bytes a second over %g s", floor, window)});
  });
}

void URLConnection::cancel() {
  // Runs once per connection; the destructor, fail and finish all come through here.
  if (!active_) return;
  active_ = false;
  --gActive;
  for (TimerRef* t : {&silenceTimer_, &rateTimer_}) {
    if (*t) (*t)->invalidate();
    t->reset();
  }
  pending_.clear();
  if (easy_) {
    auto& p = Private::get();
    // The handle leaves the multi handle before it is cleaned up, and leaves the map so deliver no
    // longer sees it.
    curl_multi_remove_handle(p.multi, static_cast<CURL*>(easy_));
    p.connections.erase(static_cast<CURL*>(easy_));
    curl_easy_cleanup(static_cast<CURL*>(easy_));
    easy_ = nullptr;
  }
  if (headerList_) {
    curl_slist_free_all(headerList_);
    headerList_ = nullptr;
  }
}

size_t URLConnection::headerLine(const std::string& line) {
  lastProgress_ = RunLoop::realNow();
  if (line.rfind("HTTP/", 0) == 0) {
    headers_.clear();  // a new response (after a redirect or an interim answer)
    return line.size();
  }
  // The blank line ends a header block; interim 1xx answers and redirects with a Location header
  // are followed by another block, so only the final one is captured.
  if (line == "\r\n" || line == "\n") {
    long code = 0;
    curl_easy_getinfo(static_cast<CURL*>(easy_), CURLINFO_RESPONSE_CODE, &code);
    bool interim = code >= 100 && code < 200;
    bool redirected = code >= 300 && code < 400 && !URLResponse{0, -1, {}, headers_}.header("Location").empty();
    if (!interim && !redirected) captureResponse();
    return line.size();
  }
  size_t colon = line.find(':');
  // Lines without a colon are passed over; name and value are trimmed of spaces, tabs and line
  // ends.
  if (colon != std::string::npos) headers_.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
  return line.size();
}

size_t URLConnection::bodyBytes(const uint8_t* data, size_t length) {
  lastProgress_ = RunLoop::realNow();
  // Body bytes arriving before a final header block ended still capture the response, so a
  // delegate always hears of it before data.
  if (!responseReady_) captureResponse();
  pending_.insert(pending_.end(), data, data + length);
  return length;
}

void URLConnection::captureResponse() {
  if (responseReady_) return;
  responseReady_ = true;
  CURL* easy = static_cast<CURL*>(easy_);
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response_.statusCode);
  char* url = nullptr;
  curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url);
  response_.url = url ? url : request_.url;
  response_.headers = headers_;
  response_.expectedContentLength = -1;
  std::string length = response_.header("Content-Length");
  bool chunked = strcasecmp(response_.header("Transfer-Encoding").c_str(), "chunked") == 0;
  // Example: 'Content-Length: 1234' gives 1234; a chunked transfer, '12x' or a negative value
  // leaves -1, unknown.
  if (!length.empty() && !chunked) {
    char* end = nullptr;
    long long v = std::strtoll(length.c_str(), &end, 10);
    if (end && *end == '\0' && v >= 0) response_.expectedContentLength = v;
  }
}

bool URLConnection::abandoned(const std::shared_ptr<URLConnection>& self) {
  // A use count of one means only the caller's self copy holds the connection: the delegate let
  // its own go, so the transfer is cancelled.
  if (active_ && self.use_count() == 1) cancel();
  return !active_;
}

void URLConnection::flushPending(std::shared_ptr<URLConnection> self) {
  if (!active_) return;
  // The response goes to the delegate once, before any body data.
  if (responseReady_ && !responseDelivered_) {
    responseDelivered_ = true;
    if (delegate_) delegate_->connectionDidReceiveResponse(*this, response_);
    if (abandoned(self)) return;
  }
  if (!pending_.empty()) {
    std::vector<uint8_t> chunk;
    // Swapped out before the delegate runs, so the buffer is empty while it reads the chunk.
    chunk.swap(pending_);
    if (delegate_) delegate_->connectionDidReceiveData(*this, chunk.data(), chunk.size());
    abandoned(self);
  }
}

void URLConnection::finish(std::shared_ptr<URLConnection> self, int curlResult) {
  // Data gathered before completion goes out first; the delegate may drop or cancel the connection
  // there.
  flushPending(self);
  if (abandoned(self)) return;
  auto result = static_cast<CURLcode>(curlResult);
  if (result == CURLE_OK) {
    // A transfer that ended with no final header block and no body still gets its response
    // captured and delivered.
    if (!responseReady_) captureResponse();
    flushPending(self);
    if (abandoned(self)) return;
    // The delegate pointer is read before cancel so the finish call comes after the handle is
    // released.
    URLConnectionDelegate* d = delegate_;
    cancel();  // releases the handle; the transfer is over
    if (d) d->connectionDidFinishLoading(*this);
    return;
  }
  URLError error;
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT: error.kind = URLError::TimedOut; break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: error.kind = URLError::CannotConnect; break;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: error.kind = URLError::ConnectionLost; break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: error.kind = URLError::Security; break;
    case CURLE_UNSUPPORTED_PROTOCOL: error.kind = URLError::Unsupported; break;
    default: error.kind = URLError::Other;
  }
  error.message = errorBuffer_.c_str();
  if (error.message.empty()) error.message = curl_easy_strerror(result);
  fail(std::move(self), error);
}

void URLConnection::fail(std::shared_ptr<URLConnection> /*self*/, const URLError& error) {
  // Does nothing once cancelled, so a time-out and a completion of the same connection do not both
  // report.
  if (!active_) return;
  URLConnectionDelegate* d = delegate_;
  cancel();
  // The self parameter, held by value, keeps the connection alive while the delegate runs even if
  // it lets go of its own reference.
  if (d) d->connectionDidFailWithError(*this, error);
}

}  // namespace platform
