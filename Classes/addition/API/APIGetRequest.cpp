/*
 * Runs one HTTP fetch per object. CreateRequest stores the address and body and builds the
 * URLRequest. InitRequest cancels any running connection and may call Start. Start hands the
 * request to a URLConnection with this object as its delegate. Start calls shared_from_this, so
 * the object must already be owned by a shared_ptr. Bytes collect in Data as they arrive.
 * Finishing, failing and going over the size cap all pass through end, which lowers the live
 * count, drops the connection and posts the matching handler to the main run loop.
 */
#include "addition/API/APIGetRequest.h"

#include "platform/base/Log.h"
#include "platform/runloop/RunLoop.h"

namespace {
// Shared by every request. Only end lowers it, and end clamps it at zero.
int gLiveRequests = 0;
}

APIGetRequest::~APIGetRequest() {
  if (Connection) Connection->cancel();
}

int APIGetRequest::liveRequests() { return gLiveRequests; }

void APIGetRequest::CreateRequest(const std::string& address, const std::optional<std::string>& body) {
  RequestResource = address;
  BodyContentResource = body;
  platform::URLRequest request = platform::URLRequest::get(address, kTimeout);
  if (body) {
    request.method = "POST";
    request.body = *body;
  } else {
    request.headers.emplace_back("User-Agent", kUserAgent);
  }
  URLRequest = std::move(request);
  ErrorCode = 0;
}

void APIGetRequest::InitRequest(bool start) {
  if (!URLRequest) return;
  if (Connection) Connection->cancel();
  Connection.reset();
  if (start) Start();
}

void APIGetRequest::Start() {
  if (!URLRequest) return;
  Data.clear();
  // Until end runs, the object owns itself, so a caller may drop its pointer right after Start.
  keepAlive_ = shared_from_this();
  // counted_ makes a second Start before end count only once.
  if (!IgnoreCounter && !counted_) {
    counted_ = true;
    ++gLiveRequests;
    platform::setNetworkActivityIndicatorVisible(true);
  }
  // The request is moved into the connection and then cleared, so a second Start does nothing
  // until CreateRequest builds a new one; restart does both steps.
  Connection = platform::URLConnection::start(std::move(*URLRequest), this);
  URLRequest.reset();
}

void APIGetRequest::restart() {
  CreateRequest(RequestResource, BodyContentResource);
  InitRequest(true);
}

void APIGetRequest::connectionDidReceiveData(platform::URLConnection&, const uint8_t* data, size_t length) {
  // The check comes before appending, so Data never grows past kMaxBytes: with 16 MiB already
  // held, one more byte makes the request give up.
  if (Data.size() + length > kMaxBytes) {
    platform::Log("picture from %s is over %zu bytes; given up", RequestResource.c_str(), kMaxBytes);
    if (Connection) Connection->cancel();
    end(false);
    return;
  }
  Data.append(reinterpret_cast<const char*>(data), length);
}

void APIGetRequest::connectionDidFinishLoading(platform::URLConnection&) { end(true); }

void APIGetRequest::connectionDidFailWithError(platform::URLConnection&, const platform::URLError&) { end(false); }

void APIGetRequest::end(bool finished) {
  if (counted_) {
    counted_ = false;
    if (--gLiveRequests <= 0) {
      gLiveRequests = 0;
      platform::setNetworkActivityIndicatorVisible(false);
    }
  }
  Connection.reset();
  // The handler lambda takes its own copy of self, which keeps the object alive until the handler
  // has run on the main loop.
  auto self = std::move(keepAlive_);
  Handler handler = finished ? FinishSelector : ErrorSelector;
  if (!handler || !self) return;  // without a handler the request ends here
  platform::RunLoop::main().post([handler, self] { handler(self); });
}
