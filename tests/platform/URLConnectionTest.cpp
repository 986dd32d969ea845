/*
 * Exercises platform::URLConnection against a local citykit::HttpServer whose replies can drop,
 * stall, omit their length or trickle at a set rate. A Recorder delegate logs the callbacks in
 * order. Each test runs the main RunLoop until the recorder's done flag is set, so callbacks are
 * observed coming from the loop rather than from start(). The fixture empties the loop before each
 * test, and afterwards waits up to 5 s for every connection to end before resetting it.
 */
#include <gtest/gtest.h>
#include <strings.h>

#include <mutex>

#include "citykit/HttpServer.h"
#include "platform/net/URLConnection.h"
#include "platform/runloop/RunLoop.h"
#include "support/Loopback.h"

using citykit::HttpReply;
using citykit::HttpRequest;
using citykit::HttpServer;
using platform::RunLoop;
using platform::URLConnection;
using platform::URLError;
using platform::URLRequest;
using platform::URLResponse;

namespace {

// Records every callback in order.
struct Recorder : platform::URLConnectionDelegate {
  std::vector<std::string> events;
  URLResponse response;
  std::string body;
  URLError error;
  bool done = false;
  // Optional hook run after the response callback; tests use it to cancel the connection or drop
  // it from inside a callback.
  std::function<void(URLConnection&)> afterResponse;
  void connectionDidReceiveResponse(URLConnection& c, const URLResponse& r) override {
    events.push_back("response");
    response = r;
    if (afterResponse) afterResponse(c);
  }
  void connectionDidReceiveData(URLConnection&, const uint8_t* d, size_t n) override {
    // Consecutive data callbacks collapse into one "data" entry, so events records the order of
    // callback kinds rather than the number of chunks.
    if (events.empty() || events.back() != "data") events.push_back("data");
    body.append(reinterpret_cast<const char*>(d), n);
  }
  void connectionDidFinishLoading(URLConnection&) override {
    events.push_back("finished");
    done = true;
  }
  void connectionDidFailWithError(URLConnection&, const URLError& e) override {
    events.push_back("failed");
    error = e;
    done = true;
  }
};

class URLConnectionTest : public ::testing::Test {
 protected:
  void SetUp() override { RunLoop::main().reset(); }
  void TearDown() override {
    // Waiting for activeCount to reach zero keeps a live connection from delivering into the next
    // test's loop.
    RunLoop::main().runUntil([] { return URLConnection::activeCount() == 0; }, 5);
    RunLoop::main().reset();
  }
  // flag is read by reference on each pass, so changes to the caller's done field are seen.
  bool runUntil(const bool& flag, double seconds = 10) {
    return RunLoop::main().runUntil([&] { return flag; }, seconds);
  }
};

// Fills n bytes with a..z repeating, so a lost or reordered chunk changes the content.
std::string bigBody(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 26);
  return s;
}

TEST_F(URLConnectionTest, GetDeliversResponseDataAndFinishInOrder) {
  // 300 KiB is meant to arrive in several reads, which merge into a single data entry.
  std::string payload = bigBody(300 * 1024);
  std::mutex m;
  std::vector<std::pair<std::string, std::string>> seenHeaders;
  // The handler may run off the test thread, hence the mutex around seenHeaders.
  HttpServer server([&](const HttpRequest& req) {
    std::lock_guard<std::mutex> lock(m);
    seenHeaders = req.headers;
    return HttpReply::text(200, payload);
  }, 0, 4);
  ASSERT_TRUE(server.start());
  Recorder r;
  auto c = URLConnection::start(URLRequest{server.baseURL() + "/a/b?x=1", "GET", {{"X-Test", "yes"}}, "", 15}, &r);
  EXPECT_TRUE(r.events.empty());  // nothing arrives inside start()
  ASSERT_TRUE(runUntil(r.done));
  EXPECT_EQ(r.events, (std::vector<std::string>{"response", "data", "finished"}));
  EXPECT_EQ(r.response.statusCode, 200);
  // With Content-Length sent, expectedContentLength equals the body size.
  EXPECT_EQ(r.response.expectedContentLength, static_cast<int64_t>(payload.size()));
  EXPECT_EQ(r.body, payload);
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/a/b?x=1"});
  std::lock_guard<std::mutex> lock(m);
  bool custom = false;
  for (const auto& [k, v] : seenHeaders) {
    // Header names are compared case-insensitively; the request must not ask for a compressed
    // transfer.
    EXPECT_NE(strcasecmp(k.c_str(), "Accept-Encoding"), 0) << "a compressed transfer was asked for";
    if (k == "X-Test" && v == "yes") custom = true;
  }
  EXPECT_TRUE(custom);
}

TEST_F(URLConnectionTest, PostSendsBodyAndLengthUnknownWithoutContentLength) {
  HttpServer server([](const HttpRequest& req) {
    HttpReply r = HttpReply::text(201, req.method + ":" + req.body);
    r.sendLength = false;  // the body ends with the connection
    return r;
  }, 0, 2);
  ASSERT_TRUE(server.start());
  Recorder r;
  URLRequest req{server.baseURL() + "/soap", "POST", {{"Content-Type", "text/xml"}}, "<a>тело</a>", 15};
  auto c = URLConnection::start(req, &r);
  ASSERT_TRUE(runUntil(r.done));
  EXPECT_EQ(r.events.back(), "finished");
  EXPECT_EQ(r.response.statusCode, 201);
  // Without Content-Length the expected length is -1 and the body runs until the connection
  // closes.
  EXPECT_EQ(r.response.expectedContentLength, -1);
  EXPECT_EQ(r.body, "POST:<a>тело</a>");
}

TEST_F(URLConnectionTest, ErrorStatusIsAResponseNotAFailure) {
  HttpServer server([](const HttpRequest&) { return HttpReply::text(404, "<html>нет</html>"); }, 0, 2);
  ASSERT_TRUE(server.start());
  Recorder r;
  auto c = URLConnection::start(URLRequest::get(server.baseURL() + "/missing"), &r);
  ASSERT_TRUE(runUntil(r.done));
  // A 404 still ends with finished; it is delivered as a response, not a failure.
  EXPECT_EQ(r.events.back(), "finished");
  EXPECT_EQ(r.response.statusCode, 404);
}

TEST_F(URLConnectionTest, ConnectionDroppedMidBodyFails) {
  HttpServer server([](const HttpRequest&) {
    HttpReply r = HttpReply::text(200, bigBody(100000));
    // The server closes after 5000 bytes of a 100000-byte body, so the transfer ends short of its
    // announced length and fails with ConnectionLost.
    r.dropAfter = 5000;
    return r;
  }, 0, 2);
  ASSERT_TRUE(server.start());
  Recorder r;
  auto c = URLConnection::start(URLRequest::get(server.baseURL() + "/x"), &r);
  ASSERT_TRUE(runUntil(r.done));
  EXPECT_EQ(r.events.front(), "response");
  EXPECT_EQ(r.events.back(), "failed");
  EXPECT_EQ(r.error.kind, URLError::ConnectionLost);
  EXPECT_EQ(r.response.expectedContentLength, 100000);
  EXPECT_LE(r.body.size(), 5000u);
}

TEST_F(URLConnectionTest, CancelSilencesTheConnection) {
  HttpServer server([](const HttpRequest&) {
    HttpReply r = HttpReply::text(200, bigBody(100000));
    r.dropAfter = 100;
    r.stallSeconds = 5;
    return r;
  }, 0, 2);
  ASSERT_TRUE(server.start());
  Recorder r;
  // Cancelling from inside the response callback must stop every later callback.
  r.afterResponse = [](URLConnection& c) { c.cancel(); };
  auto c = URLConnection::start(URLRequest::get(server.baseURL() + "/x"), &r);
  RunLoop::main().runUntil([&] { return !r.events.empty(); }, 10);
  EXPECT_FALSE(c->isActive());
  EXPECT_EQ(URLConnection::activeCount(), 0);
  // Whatever was already read must not arrive after the cancel.
  RunLoop::main().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(r.events, std::vector<std::string>{"response"});
  EXPECT_TRUE(r.body.empty());
}

TEST_F(URLConnectionTest, DroppingTheLastReferenceInsideACallbackIsSafe) {
  HttpServer server([](const HttpRequest&) { return HttpReply::text(200, bigBody(50000)); }, 0, 2);
  ASSERT_TRUE(server.start());
  Recorder r;
  std::shared_ptr<URLConnection> holder;
  // Releasing the only shared_ptr inside a callback must neither crash nor let later events
  // through.
  r.afterResponse = [&](URLConnection&) { holder.reset(); };
  holder = URLConnection::start(URLRequest::get(server.baseURL() + "/x"), &r);
  RunLoop::main().runUntil([&] { return !holder; }, 10);
  RunLoop::main().runUntil([] { return false; }, 0.2);
  EXPECT_EQ(r.events, std::vector<std::string>{"response"});
}

TEST_F(URLConnectionTest, OnlyHttpAndHttpsAreFetched) {
  // Each non-HTTP scheme fails with Unsupported, delivered on a later pass.
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://127.0.0.1/"}) {
    Recorder r;
    auto c = URLConnection::start(URLRequest::get(url), &r);
    EXPECT_TRUE(r.events.empty()) << url;  // reported later, not inside start()
    ASSERT_TRUE(runUntil(r.done, 5)) << url;
    EXPECT_EQ(r.events, std::vector<std::string>{"failed"}) << url;
    EXPECT_EQ(r.error.kind, URLError::Unsupported) << url;
  }
}

TEST_F(URLConnectionTest, RefusedConnectionAndSilentPeerFail) {
  // A loopback port with nothing listening gives CannotConnect.
  int port = testsupport::closedLoopbackPort();
  ASSERT_NE(port, 0);
  Recorder refused;
  auto c1 = URLConnection::start(URLRequest::get("http://127.0.0.1:" + std::to_string(port) + "/"), &refused);
  ASSERT_TRUE(runUntil(refused.done));
  EXPECT_EQ(refused.error.kind, URLError::CannotConnect);

  HttpServer server([](const HttpRequest&) {
    HttpReply r = HttpReply::text(200, "never");
    // Sending nothing and stalling 4 s outlasts the 1 s passed to get below, so the request ends
    // TimedOut.
    r.dropAfter = 0;
    r.stallSeconds = 4;
    return r;
  }, 0, 2);
  ASSERT_TRUE(server.start());
  Recorder silent;
  auto c2 = URLConnection::start(URLRequest::get(server.baseURL() + "/", 1), &silent);
  ASSERT_TRUE(runUntil(silent.done));
  EXPECT_EQ(silent.events.back(), "failed");
  EXPECT_EQ(silent.error.kind, URLError::TimedOut);
}

// A floor on the rate: a peer that keeps trickling bytes, never silent for the time-out, is given up
// once a window of the floor moved too little; a transfer above the floor is left alone.
TEST_F(URLConnectionTest, ATransferBelowItsRateFloorTimesOut) {
  struct Case {
    size_t peerBytesPerSecond;
    size_t bodyBytes;
    const char* outcome;
  };
  const Case cases[] = {
      {40, 4000, "failed"},      // 40 B/s under a floor of 1000 B/s over 0.5 s
      {40000, 40000, "finished"},  // 40 kB/s for about a second: two windows
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.peerBytesPerSecond);
    HttpServer server([&](const HttpRequest&) {
      HttpReply r = HttpReply::text(200, bigBody(c.bodyBytes));
      r.bytesPerSecond = c.peerBytesPerSecond;
      return r;
    }, 0, 1);
    ASSERT_TRUE(server.start());
    URLRequest request = URLRequest::get(server.baseURL() + "/archive.zip", 5);
    // A 0.5 s window at this floor needs 500 bytes. At 40 B/s a window moves about 20 bytes and
    // fails, while at 40 kB/s it moves about 20000 and passes.
    request.minimumBytesPerSecond = 1000;
    request.rateWindow = 0.5;
    Recorder r;
    auto connection = URLConnection::start(request, &r);
    ASSERT_TRUE(runUntil(r.done));
    EXPECT_EQ(r.events.back(), c.outcome);
    if (r.events.back() == "failed") {
      EXPECT_EQ(r.error.kind, URLError::TimedOut);
      EXPECT_EQ(r.error.message, "less than 1000 bytes a second over 0.5 s");
      // The transfer is given up after the first window, about 20 bytes, well under 100.
      EXPECT_LT(r.body.size(), 100u);
    } else {
      EXPECT_EQ(r.body, bigBody(c.bodyBytes));
    }
  }
}

}  // namespace
