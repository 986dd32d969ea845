// The SOAP binding's transfer: what the request carries and how each kind of answer is reported.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "addition/FirmServiceFixture.h"
#include "addition/API/APIGetRequest.h"
#include "addition/APITestSupport.h"
#include "support/Loopback.h"
#include "support/RunTool.h"

namespace {

using apitest::FirmServiceTest;

// Delegate that counts its reports and keeps the operation's own response, not the one passed in;
// the tests read reports to check that each call is answered exactly once.
struct Recorder : VelkorAPISoapBindingResponseDelegate {
  int reports = 0;
  std::shared_ptr<VelkorAPISoapBindingResponse> last;
  void operationCompletedWithResponse(VelkorAPISoapBindingOperation& op, VelkorAPISoapBindingResponse&) override {
    ++reports;
    last = op.response();
  }
};

// Builds a canned reply; an empty type adds no Content-Type header at all, so a reply can be sent
// without one.
citykit::HttpReply reply(int status, const std::string& type, std::string body) {
  citykit::HttpReply r;
  r.status = status;
  if (!type.empty()) r.headers.emplace_back("Content-Type", type);
  r.body = std::move(body);
  return r;
}

// Opening tag of a SOAP 1.1 envelope with the prefix s bound to the envelope namespace; the tests
// append a Body or a closing tag to it.
const std::string kEnvelopeStart = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\">";

TEST_F(FirmServiceTest, APingCarriesWhatTheServiceExpects) {
  start();
  auto binding = VelkorAPISvc::VelkorAPISoapBinding();
  auto ping = std::make_shared<VelkorAPISvc_pingRequestType>();
  ping->setTimestamp(1700000000);
  // Blocks until the answer is parsed, so the recorded request below is already complete.
  auto response = binding->pingUsingAttributes(ping);  // the synchronous form
  ASSERT_TRUE(response);
  EXPECT_FALSE(response->error);
  ASSERT_TRUE(response->bodyParts);
  ASSERT_EQ(response->bodyParts->size(), 1u);
  // The ping answer comes back as one body part holding a double.
  EXPECT_TRUE(std::holds_alternative<double>(response->bodyParts->front()));
  // The fixture's server thread appends to requests, so reading them takes the fixture's mutex.
  std::lock_guard lock(mutex);
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  // Case-insensitive header lookup; a missing header yields an empty string, which never matches
  // the expected values below.
  auto header = [&](const char* name) {
    for (const auto& [k, v] : r.headers)
      if (strcasecmp(k.c_str(), name) == 0) return v;
    return std::string();
  };
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(header("SOAPAction"), server->baseURL() + "/api/service/ping");
  EXPECT_EQ(header("Content-Type"), "text/xml; charset=utf-8");
  EXPECT_EQ(header("User-Agent"), "wsdl2objc");
  EXPECT_EQ(header("Host"), server->baseURL().substr(7));  // with the port
  // Content-Length must equal the byte size of the body the server received.
  EXPECT_EQ(header("Content-Length"), std::to_string(r.body.size()));
  EXPECT_NE(r.body.find("<Velkor.API:pingRequestElement>"), std::string::npos);
  EXPECT_NE(r.body.find("<Velkor.API:timestamp>1700000000</Velkor.API:timestamp>"), std::string::npos);
}

// SOAP 1.1 puts faultcode and faultstring in no namespace; a client that reads them qualified by
// the envelope's namespace (as a strict toolkit does) must not find them there.
TEST_F(FirmServiceTest, TheServicesFaultsWriteTheirFieldsUnqualified) {
  start();
  std::vector<std::string> faults;
  // Passes each request to the real service and keeps the body of every 500 reply, so only the
  // service's SOAP faults are collected.
  setOverride([this, &faults](const citykit::HttpRequest& r) -> std::optional<citykit::HttpReply> {
    citykit::HttpReply reply = service->handleAPI(r);
    if (reply.status == 500) faults.push_back(reply.body);
    return reply;
  });
  auto binding = VelkorAPISvc::VelkorAPISoapBinding();
  auto registration = std::make_shared<VelkorAPISvc_registerClientRequestType>();
  registration->setApi_login("nobody");
  registration->setApi_pass("wrong");
  registration->setLogin("device_1");
  // Wrong API credentials; the service answers with a fault and the binding's result is not
  // needed.
  binding->registerClientUsingAttributes(registration);  // refused: "login"
  auto page = std::make_shared<VelkorAPISvc_getFirmResponsesRequestType>();
  page->setFirm_id(2);
  binding->getFirmResponsesUsingAttributes(page);  // no token
  // A request built by hand and given straight to the service, bypassing HTTP and the override, so
  // its body is pushed by hand.
  citykit::HttpRequest notXML;
  notXML.method = "POST";
  notXML.path = notXML.target = "/api/";
  notXML.body = "not xml";
  std::lock_guard lock(mutex);
  faults.push_back(service->handleAPI(notXML).body);  // refused before any operation

  ASSERT_EQ(faults.size(), 3u);
  for (const std::string& body : faults) {
    SCOPED_TRACE(body);
    XMLDocPtr doc = apitest::parse(body);
    ASSERT_TRUE(doc);
    // Root is the Envelope, its first element the Body, and the Body's first element must be the
    // Fault.
    xmlNodePtr fault = apitest::firstElement(apitest::firstElement(xmlDocGetRootElement(doc.get())));
    // The Fault element itself must be namespaced; only its children must not be.
    ASSERT_TRUE(fault && fault->ns);
    EXPECT_STREQ(reinterpret_cast<const char*>(fault->name), "Fault");
    std::vector<std::string> children;
    for (xmlNodePtr c = xmlFirstElementChild(fault); c; c = xmlNextElementSibling(c)) {
      children.push_back(reinterpret_cast<const char*>(c->name));
      EXPECT_EQ(c->ns, nullptr) << children.back();
    }
    // Exactly two children, in this order; an extra detail element would fail the comparison.
    EXPECT_EQ(children, (std::vector<std::string>{"faultcode", "faultstring"}));
  }
}

TEST_F(FirmServiceTest, EveryKindOfAnswerIsReportedOnce) {
  start();
  struct Row {
    const char* what;
    std::function<citykit::HttpReply()> answer;
    // The row's expected error domain; the code is compared only when it is not -1, and the
    // description only when it is non-empty.
    std::string domain;  // empty: no error
    long code;           // -1: any
    size_t parts;        // body parts when there is no error
    std::string description = {};
  };
  const std::string fault = kEnvelopeStart + "<s:Body><s:Fault><faultcode>token</faultcode></s:Fault></s:Body></s:Envelope>";
  const std::string both = kEnvelopeStart +
                           "<s:Body>\n  <pingResponseElement>5</pingResponseElement>\n  <s:Fault><faultcode>login</faultcode></s:Fault>\n"
                           "</s:Body></s:Envelope>";
  // "a fault with 500" expects no error and one part, so a fault is reported as a body part.
  // "answer and fault" expects two parts: the whitespace between elements is not counted, and a
  // mixed-case type with a charset is still taken as XML. The HTTP domain uses code 1 for a wrong
  // MIME type under 200, the status itself for 404, and 2 for the oversized body: 9u << 20 is
  // 9,437,184 bytes, above 8 MiB (8,388,608). XML domain code 1 is for an unparsable or empty
  // body, 2 for a missing Body or answer. A 401 with a challenge gives authentication code 0. The
  // last row stalls 1.5 s, three times the 0.5 s timeout set below.
  const std::vector<Row> rows = {
      {"HTML with 200", [] { return reply(200, "text/html", "<html/>"); }, kSoapHTTPErrorDomain, 1, 0,
       "Unexpected response MIME type to SOAP call:text/html"},
      {"HTML with 404", [] { return reply(404, "text/html", "<html/>"); }, kSoapHTTPErrorDomain, 404, 0, "не найдено"},
      {"a fault with 500", [fault] { return reply(500, "text/xml", fault); }, "", 0, 1},
      {"answer and fault", [both] { return reply(200, "Text/XML; charset=utf-8", both); }, "", 0, 2},
      {"unparsable", [] { return reply(200, "text/xml", "<s:Envelope"); }, kSoapXMLErrorDomain, 1, 0},
      {"empty body", [] { return reply(200, "text/xml", ""); }, kSoapXMLErrorDomain, 1, 0},
      {"a Body without answer", [] { return reply(200, "text/xml", kEnvelopeStart + "<s:Body/></s:Envelope>"); },
       kSoapXMLErrorDomain, 2, 0},
      {"no Body", [] { return reply(200, "text/xml", kEnvelopeStart + "</s:Envelope>"); }, kSoapXMLErrorDomain, 2, 0},
      {"a challenge", [] {
         auto r = reply(401, "text/xml", kEnvelopeStart + "</s:Envelope>");
         r.headers.emplace_back("WWW-Authenticate", "Basic realm=\"api\"");
         return r;
       }, kAuthenticationErrorDomain, 0, 0, "Authentication Error"},
      {"over 8 MiB", [] { return reply(200, "text/xml", std::string(9u << 20, ' ')); }, kSoapHTTPErrorDomain, 2, 0},
      {"no answer in time", [] {
         auto r = reply(200, "text/xml", "<s:Envelope");
         r.dropAfter = 3;
         r.stallSeconds = 1.5;
         return r;
       }, kURLErrorDomain, -1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The override gets its own copy of the row's callable.
    auto answer = row.answer;
    setOverride([answer](const citykit::HttpRequest&) -> std::optional<citykit::HttpReply> { return answer(); });
    auto binding = VelkorAPISvc::VelkorAPISoapBinding();
    // A short timeout keeps the stalling row quick.
    binding->defaultTimeout = 0.5;
    Recorder recorder;
    binding->pingAsyncUsingAttributes(std::make_shared<VelkorAPISvc_pingRequestType>(), &recorder);
    ASSERT_TRUE(waitFor([&] { return recorder.reports > 0; }));
    // Waits up to 5 s for every connection to close, then turns the run loop a further 0.05 s, so
    // any second report would arrive before the count is checked.
    waitFor([] { return platform::URLConnection::activeCount() == 0; }, 5);
    platform::RunLoop::main().runUntil([] { return false; }, 0.05);
    EXPECT_EQ(recorder.reports, 1);
    // Non-null because at least one report arrived.
    const auto& response = *recorder.last;
    if (row.domain.empty()) {
      EXPECT_FALSE(response.error);
      ASSERT_TRUE(response.bodyParts);
      EXPECT_EQ(response.bodyParts->size(), row.parts);
    } else {
      ASSERT_TRUE(response.error);
      EXPECT_EQ(response.error->domain, row.domain);
      if (row.code >= 0) {
        EXPECT_EQ(response.error->code, row.code);
      }
      if (!row.description.empty()) {
        EXPECT_EQ(response.error->localizedDescription, row.description);
      }
      // An error report carries no body parts.
      EXPECT_FALSE(response.bodyParts);
    }
  }
  // A closed port is the platform's error.
  auto binding = VelkorAPISoapBinding::initWithAddress("http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/api/");
  Recorder recorder;
  binding->pingAsyncUsingAttributes(std::make_shared<VelkorAPISvc_pingRequestType>(), &recorder);
  ASSERT_TRUE(waitFor([&] { return recorder.reports > 0; }));
  ASSERT_TRUE(recorder.last->error);
  EXPECT_EQ(recorder.last->error->domain, kURLErrorDomain);
  EXPECT_EQ(recorder.last->error->localizedDescription, "Не удалось подключиться к серверу.");
}

// The binding's 10 s is 10 s of silence on the run loop's clock: an answer that would come at
// 15 s is given up at 10 s (the virtual clock stands in for the wait; the service holds the
// request until the test lets it go).
TEST_F(FirmServiceTest, AnAnswerLaterThanTheTimeOutIsAnError) {
  start();
  // Shared with the server's thread, which may still hold the request when the test ends.
  auto arrived = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::atomic<bool>>(false);
  setOverride([arrived, release](const citykit::HttpRequest&) -> std::optional<citykit::HttpReply> {
    *arrived = true;
    while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return reply(200, "text/xml", kEnvelopeStart + "<s:Body><pingResponseElement>5</pingResponseElement></s:Body></s:Envelope>");
  });
  // Let the held request go however the test ends, so the server can stop.
  std::shared_ptr<void> letGo(nullptr, [release](void*) { *release = true; });
  auto& loop = platform::RunLoop::main();
  // With the virtual clock, run-loop time moves only through advance().
  loop.setVirtualClock(true);
  auto binding = VelkorAPISvc::VelkorAPISoapBinding();
  // The binding's own default is the 10 s under test; this test does not set it.
  ASSERT_EQ(binding->defaultTimeout, 10.0);
  Recorder recorder;
  binding->pingAsyncUsingAttributes(std::make_shared<VelkorAPISvc_pingRequestType>(), &recorder);
  // libcurl's own short timers need the clock to move while the request goes out.
  const double sent = loop.now();
  // At most 2000 steps of 0.1 ms each, i.e. 0.2 s of virtual time, with a real 1 ms sleep so the
  // transfer thread can run.
  for (int i = 0; i < 2000 && !*arrived; ++i) {
    loop.advance(0.0001);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(*arrived) << "the request never reached the service";
  // Keeps the 9 s step below from reaching 10 s by itself.
  ASSERT_LT(loop.now() - sent, 0.5);
  // Total virtual time since sending is under 9.5 s, so no timeout may be reported yet.
  loop.advance(9.0);
  EXPECT_EQ(recorder.reports, 0) << "given up before its time";
  // Now past 10 s, so the timeout must be reported exactly once, while the service still holds the
  // request.
  loop.advance(1.5);
  ASSERT_EQ(recorder.reports, 1);
  ASSERT_TRUE(recorder.last->error);
  EXPECT_EQ(recorder.last->error->domain, kURLErrorDomain);
  EXPECT_EQ(recorder.last->error->code, long(platform::URLError::TimedOut));
  EXPECT_EQ(recorder.last->error->localizedDescription, "Время ожидания ответа от сервера истекло.");
}

TEST_F(FirmServiceTest, EachAnswerReplacesTheCookies) {
  start();
  int n = 0;
  // Only the first reply sets a cookie.
  setOverride([&n](const citykit::HttpRequest&) -> std::optional<citykit::HttpReply> {
    auto r = reply(200, "text/xml", kEnvelopeStart + "<s:Body><pingResponseElement>1</pingResponseElement></s:Body></s:Envelope>");
    if (n++ == 0) r.headers.emplace_back("Set-Cookie", "session=abc; Path=/; HttpOnly");
    return r;
  });
  auto binding = VelkorAPISvc::VelkorAPISoapBinding();
  for (int i = 0; i < 3; ++i) binding->pingUsingAttributes(std::make_shared<VelkorAPISvc_pingRequestType>());
  std::lock_guard lock(mutex);
  ASSERT_EQ(requests.size(), 3u);
  auto cookie = [&](size_t i) {
    for (const auto& [k, v] : requests[i].headers)
      if (strcasecmp(k.c_str(), "Cookie") == 0) return v;
    return std::string();
  };
  // The first request has no cookie and the second sends "session=abc" without the Path and
  // HttpOnly attributes. The third sends none because the cookie-less second answer replaced the
  // stored set.
  EXPECT_EQ(cookie(0), "");
  EXPECT_EQ(cookie(1), "session=abc");
  EXPECT_EQ(cookie(2), "");  // the second answer set none
  ASSERT_TRUE(binding->cookies);
  // The cookie store exists but is empty after the last answer.
  EXPECT_TRUE(binding->cookies->empty());
}

TEST(SoapBindingTls, AnHttpsPeerNobodyVouchesForIsATransferError) {
  // The test needs the openssl program to make a certificate and run a TLS server.
  if (!platform::fileExists("/usr/bin/openssl")) GTEST_SKIP() << "no openssl program";
  platform::TempDir dir;
  const std::string key = dir.file("key.pem"), cert = dir.file("cert.pem");
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + key + "' -out '" +
                         cert + "' >/dev/null 2>&1").c_str()),
            0);
  // Used here as a free port for the TLS server to listen on.
  const int port = testsupport::closedLoopbackPort();
  const pid_t pid = testsupport::spawnQuietly({"/usr/bin/openssl", "s_server", "-quiet", "-www", "-accept",
                                               "127.0.0.1:" + std::to_string(port), "-key", key, "-cert", cert});
  ASSERT_GT(pid, 0);
  // Ends and reaps the server on every exit from the test, including a failed ASSERT.
  struct Stop {
    pid_t pid;
    ~Stop() {
      kill(pid, SIGTERM);
      int st;
      waitpid(pid, &st, 0);
    }
  } stop{pid};
  // This test has no fixture, so it resets the shared main run loop itself.
  platform::RunLoop::main().reset();
  auto binding = VelkorAPISoapBinding::initWithAddress("https://127.0.0.1:" + std::to_string(port) + "/api/");
  Recorder recorder;
  // The server may still be starting: a refused connection is tried again a few times.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // A fresh recorder each try, so reports counts only the current attempt.
    recorder = Recorder();
    binding->pingAsyncUsingAttributes(std::make_shared<VelkorAPISvc_pingRequestType>(), &recorder);
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return recorder.reports > 0; }, 15));
    // Any error other than a refused connection ends the retries.
    if (recorder.last->error && recorder.last->error->code != long(platform::URLError::CannotConnect)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(recorder.last->error);
  EXPECT_EQ(recorder.last->error->domain, kURLErrorDomain);
  // Rejecting the certificate is reported as the URL domain's security code.
  EXPECT_EQ(recorder.last->error->code, long(platform::URLError::Security));
}

TEST_F(FirmServiceTest, FetchesForPictures) {
  start();
  setOverride([](const citykit::HttpRequest& r) -> std::optional<citykit::HttpReply> {
    if (r.path == "/img/slow") {
      // This reply stalls 0.3 s, so /img/a finishes first and slow is still live when it does.
      auto s = reply(200, "image/png", "0123456789");
      s.dropAfter = 2;
      s.stallSeconds = 0.3;
      return s;
    }
    if (r.path == "/img/missing") return reply(404, "text/html", "<html>нет</html>");
    // Echoes method and body so the finish handler's data shows what was sent.
    if (r.path.rfind("/img/", 0) == 0) return reply(200, "image/png", "PNGDATA:" + r.method + ":" + r.body);
    // Other paths go to the fixture's own handling.
    return std::nullopt;
  });
  bool visibleAtStart = false;
  std::vector<std::string> finished, failed;
  auto finish = [&](const std::shared_ptr<APIGetRequest>& r) { finished.push_back(r->RequestResource + " " + r->Data); };
  auto fail = [&](const std::shared_ptr<APIGetRequest>& r) { failed.push_back(r->RequestResource); };
  const std::string base = server->baseURL();
  // Two overlapping fetches: the indicator stays up until the second ends.
  ServerController::SendRequest(base + "/img/slow", finish, fail, true);
  ServerController::SendRequest(base + "/img/a", finish, fail, true);
  // Sampled right after both sends, before either ends.
  visibleAtStart = platform::networkActivityIndicatorVisible();
  EXPECT_EQ(APIGetRequest::liveRequests(), 2);
  ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
  EXPECT_EQ(APIGetRequest::liveRequests(), 1);
  // One request is still live, so the indicator stays visible.
  EXPECT_TRUE(platform::networkActivityIndicatorVisible());
  ASSERT_TRUE(waitFor([&] { return finished.size() + failed.size() == 2; }));
  EXPECT_TRUE(visibleAtStart);
  EXPECT_EQ(APIGetRequest::liveRequests(), 0);
  EXPECT_FALSE(platform::networkActivityIndicatorVisible());

  // 404 reaches the finish handler with its body; refused and file:// reach the error handler.
  finished.clear();
  failed.clear();
  ServerController::SendRequest(base + "/img/missing", finish, fail, true);
  ServerController::SendRequest("http://127.0.0.1:" + std::to_string(testsupport::closedLoopbackPort()) + "/x.png", finish, fail, true);
  ServerController::SendRequest("file:///etc/passwd", finish, fail, true);
  ASSERT_TRUE(waitFor([&] { return finished.size() + failed.size() == 3; }));
  // Only the 404 reaches the finish handler, with its HTML body as the data.
  EXPECT_EQ(finished, std::vector<std::string>{base + "/img/missing <html>нет</html>"});
  EXPECT_EQ(failed.size(), 2u);

  // A GET carries the browser's User-Agent, a POST none of its own.
  finished.clear();
  ServerController::SendRequest(base + "/img/get", finish, fail, true);
  // This overload passes a body and makes the request a POST.
  ServerController::SendRequest(base + "/img/post", std::string("body"), finish, fail, true);
  // Without a handler the request ends by itself.
  ServerController::SendRequest(base + "/img/nobody", nullptr, nullptr, true);
  // Also waits for no live requests, so the handler-less request has ended too.
  ASSERT_TRUE(waitFor([&] { return finished.size() == 2 && APIGetRequest::liveRequests() == 0; }));
  std::lock_guard lock(mutex);
  int checked = 0;
  for (const auto& r : requests) {
    std::string agent;
    for (const auto& [k, v] : r.headers)
      if (strcasecmp(k.c_str(), "User-Agent") == 0) agent = v;
    if (r.path == "/img/get") {
      EXPECT_EQ(agent, APIGetRequest::kUserAgent);
      ++checked;
    }
    if (r.path == "/img/post") {
      EXPECT_NE(agent, APIGetRequest::kUserAgent);
      EXPECT_EQ(r.body, "body");
      ++checked;
    }
  }
  // Each of the two requests must have been seen exactly once.
  EXPECT_EQ(checked, 2);
}

TEST(FlattenHTML, SelfClosingTagsBecomeBlanks) {
  struct Row {
    const char* in;
    const char* out;
  };
  // A self-closing tag, with or without a space before "/>", becomes one blank. Paired tags and an
  // unclosed "<" stay as they are. In "a<b>c<br/>d" the span from "<b>" through "/>" is taken as
  // one tag, giving "a d".
  const Row rows[] = {{"a<br/>b", "a b"},
                      {"без тегов", "без тегов"},
                      {"anna<br />", "anna "},
                      {"<br/><br/>x", "  x"},
                      {"a<b>bold</b>", "a<b>bold</b>"},
                      {"a<b>c<br/>d", "a d"},
                      {"open <tag", "open <tag"},
                      {"", ""}};
  for (const Row& row : rows) EXPECT_EQ(ServerController::flattenHTML(row.in), row.out) << row.in;

  // A nickname of 2 MB of distinct tags (well under the answer's cap) is one pass, not one pass
  // per tag: the whole text at once, as every review cell draws it.
  std::string nick, flat;
  // 2u << 20 is 2,097,152 bytes; each piece "w<iN/>" flattens to "w ".
  for (int i = 0; nick.size() < (2u << 20); ++i) {
    nick += "w<i" + std::to_string(i) + "/>";
    flat += "w ";
  }
  // A trailing tag with no "/>" is kept unchanged.
  nick += "<b>end";
  flat += "<b>end";
  EXPECT_EQ(ServerController::flattenHTML(nick), flat);
}

}  // namespace
