// cityctl api against the devserver: every command, as the main job runs them, and their failures.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "citykit/FirmService.h"
#include "citykit/HttpServer.h"
#include "platform/base/Files.h"
#include "platform/graphics/Image.h"
#include "support/DevServerProcess.h"
#include "support/FailedRegistration.h"
#include "support/RunTool.h"
#include "support/SoapFault.h"
#include "support/TestAuthority.h"
#include "support/TlsTerminator.h"

namespace {

using testsupport::runTool;
using testsupport::shellQuote;
using testsupport::StdErr;

// The rows run in order against one documents folder and build on one another: registration, then
// a site account, then the login that lets the review and the photo through.
TEST(CityctlApi, EveryCommandAgainstTheDevserver) {
  platform::TempDir dir;
  const std::string root = dir.file("root"), docs = dir.file("docs"), pics = dir.file("pics");
  // The laid-out root seeds firm 2 with 12 reviews, so after this test posts one, `reviews 2
  // --all` counts 13.
  auto made = runTool("citygen", "server-root " + shellQuote(root) + " --scale 1", StdErr::Capture);
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("firm 2 \"Ресторан «Здоровье Центр»\": 12 reviews, 2 photos"), std::string::npos) << made.out;
  // The server runs 120 s ahead, which ping reports as an offset; the row's substring "clock
  // offset: 12" matches 120 to 129.
  testsupport::DevServerProcess server(root, dir.file("devserver.log"), {"--clock-skew", "120"});
  ASSERT_FALSE(server.url().empty()) << platform::readFile(dir.file("devserver.log")).value_or("");
  // Every api call below uses this same --documents folder, so what one command stores there, such
  // as the key from register, is seen by the next.
  ASSERT_EQ(runTool("cityctl", "fetch --server " + server.url() + " --documents " + shellQuote(docs) + " --city 1").status, 0);
  ASSERT_TRUE(platform::makeDirectories(pics));

  const std::string tail = " --server " + server.url() + " --documents " + shellQuote(docs);
  const std::string inputFile = dir.file("input.txt");
  // Each call overwrites the one input file and sends it as standard input, so a command sees only
  // its own row's input; an empty input becomes a single newline.
  auto api = [&](const std::string& args, const std::string& input = {}) {
    platform::writeFileAtomic(inputFile, input + "\n");
    return runTool("cityctl", "api " + args + tail + " < " + shellQuote(inputFile), StdErr::Capture);
  };
  struct Row {
    std::string args, input;
    int status;
    std::string printed;
  };
  platform::Image picture(16, 12);
  ASSERT_TRUE(picture.writePNG(dir.file("mine.png")));
  // A file named .png that holds text, which the photo row expects the service to refuse with
  // status 1.
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("text.png"), "no picture"));
  const Row rows[] = {
      {"register", "", 0, "registered as dev-1\n"},
      {"register", "", 0, "registered as dev-2\n"},  // asked again: a stored key proves nothing
      {"ping", "", 0, "clock offset: 12"},            // 120 s ahead, give or take a second
      {"review 2 5 " + shellQuote("Хорошо"), "", 1, "alert: Проверьте правильность"},  // no site account yet
      {"site-user ivan@example.org", "pass-1", 0, "site user: ok\n"},
      {"site-user ivan@example.org", "pass-1", 1, "site user: exists\n"},
      {"login ivan@example.org", "wrong", 1, "alert: Логин или пароль не верны\n"},
      {"login ivan@example.org", "pass-1", 0, "alert: Авторизация прошла успешно\n"},
      {"review 2 5 " + shellQuote("Хорошо & быстро"), "", 0, "alert: Отзыв добавлен\n"},
      {"photo 3 " + shellQuote(dir.file("mine.png")), "", 0, "alert: Фотография добавлена\n"},
      {"photo 3 " + shellQuote(dir.file("text.png")), "", 1, "alert: Ошибка добавления фотографии\n"},
      {"reviews 2", "", 0, "5 reviews, next page 2\n"},
      {"reviews 2 --all", "", 0, "13 reviews, next page 4, no more\n"},
      {"photos 3 --fetch " + shellQuote(pics), "", 0, "photo 4  " /* the seeded photo is 3 */},
  };
  // Output is matched as a substring, so `printed` may be only a prefix such as "photo 4  ";
  // stderr is shown only when a check fails.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.args);
    auto r = api(row.args, row.input);
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    EXPECT_NE(r.out.find(row.printed), std::string::npos) << r.out << r.err;
  }
  // Pages hold 5 reviews, so 13 reviews fill pages 1 to 3 and the listing ends with next page 4;
  // this line also checks that the "&" came back unchanged.
  auto reviews = api("reviews 2 --all");
  EXPECT_NE(reviews.out.find("ivan@example.org: Хорошо & быстро"), std::string::npos) << reviews.out;
  EXPECT_NE(reviews.out.find("vera : "), std::string::npos) << "nicknames lose their line breaks\n" << reviews.out;
  // The uploaded picture came back from the photo host as it was sent.
  EXPECT_EQ(platform::readFile(platform::joinPath(pics, "4.png")), platform::readFile(dir.file("mine.png")));
  // The seeded photo 3 is fetched into the same folder as the uploaded photo 4.
  EXPECT_TRUE(platform::fileExists(platform::joinPath(pics, "3.png")));

  // Ratings the service should never have kept print as the nearer end of 0 to 5.
  {
    // A second FirmService writes straight into the devserver's root, outside the API; addReview
    // returns nonzero when it stores the review.
    citykit::FirmServiceOptions options;
    options.root = root;
    citykit::FirmService store(options);
    ASSERT_NE(store.addReview(7, 1700000000, "Лучше не бывает", 999, "max"), 0);
    ASSERT_NE(store.addReview(7, 1700000001, "Хуже не бывает", -3, "min"), 0);
    ASSERT_NE(store.addReview(7, 1700000002, "Как обычно", 4, "mid"), 0);
  }
  auto odd = api("reviews 7");
  EXPECT_EQ(odd.status, 0) << odd.err;
  // 999 prints as 5/5, -3 as 0/5, and the in-range 4 stays 4/5.
  EXPECT_NE(odd.out.find("  5/5  max: Лучше не бывает\n"), std::string::npos) << odd.out;
  EXPECT_NE(odd.out.find("  0/5  min: Хуже не бывает\n"), std::string::npos) << odd.out;
  EXPECT_NE(odd.out.find("  4/5  mid: Как обычно\n"), std::string::npos) << odd.out;
  // A service whose store is down answers the firm operations with a fault: each command says so
  // and fails, and `login` keeps the account it had (the review after it still goes through).
  // Then a service that always answers a full page: `reviews --all` stops and says why.
  platform::TempDir faultyRoot;
  citykit::FirmServiceOptions options;
  options.root = faultyRoot.path();
  citykit::FirmService faulty(options);
  ASSERT_TRUE(faulty.open());
  // Faults answers the five firm operations with a SOAP fault; PagesSaid and PagesUnsaid answer
  // every review page with five entries, with and without a page count of 4.
  enum class Mode { Faults, PagesSaid, PagesUnsaid };
  // The handler reads this while the test thread switches it between commands, so it is atomic.
  std::atomic<Mode> mode{Mode::Faults};
  // While `reviews --all` writes to `listed`, each page asked for finds the one before it printed.
  const std::string listed = dir.file("listed.txt");
  std::atomic<int> pagesAsked{0}, pagesNotYetPrinted{0};
  citykit::HttpServer faultyServer(
      [&](const citykit::HttpRequest& r) -> citykit::HttpReply {
        // A request counts as a review page when its body names the page request element.
        const bool page = r.body.find("getFirmResponsesRequestElement") != std::string::npos;
        if (mode == Mode::Faults) {
          for (const char* element : {"addFirmResponseRequestElement", "addFirmPhotoRequestElement", "getSiteUserRequestElement",
                                      "getFirmResponsesRequestElement", "getFirmPhotosRequestElement"})
            if (r.body.find(element) != std::string::npos) return testsupport::soapFaultReply("soap:Server", "Database down");
        } else if (page) {
          std::string answer = "<e:Envelope xmlns:e=\"http://schemas.xmlsoap.org/soap/envelope/\"><e:Body><getFirmResponsesResponseElement>";
          if (mode == Mode::PagesSaid) answer += "<pages>4</pages>";
          const size_t at = r.body.find("page>");
          // Reads the digits after the first "page>": for "<page>3</page>" the pointer lands on
          // "3" and gives 3; a body with no page tag gives 0.
          const int asked = at == std::string::npos ? 0 : std::atoi(r.body.c_str() + at + 5);
          ++pagesAsked;
          // For page n above 1, the file must already hold the entries of page n-1, since the
          // client's stdout goes to `listed`.
          if (mode == Mode::PagesUnsaid && asked > 1 &&
              platform::readFile(listed).value_or("").find("again on page " + std::to_string(asked - 1) + "\n") == std::string::npos)
            ++pagesNotYetPrinted;
          for (int i = 0; i < 5; ++i) answer += "<list><text>again on page " + std::to_string(asked) + "</text></list>";
          citykit::HttpReply reply;
          reply.headers.emplace_back("Content-Type", "text/xml");
          reply.body = answer + "</getFirmResponsesResponseElement></e:Body></e:Envelope>";
          return reply;
        }
        return faulty.handleAPI(r);
      },
      0, 5000);
  ASSERT_TRUE(faultyServer.start());
  auto faultyApi = [&](const std::string& args, const std::string& input = {}) {
    platform::writeFileAtomic(inputFile, input + "\n");
    return runTool("cityctl", "api " + args + " --server " + faultyServer.baseURL() + " --documents " + shellQuote(docs) + " < " +
                                  shellQuote(inputFile), StdErr::Capture);
  };
  // The alert shows the fault string the handler sends, "Database down".
  const std::string down = "alert: Сервер не выполнил запрос: Database down\n";
  const Row faultRows[] = {
      {"login petr@example.org", "other", 1, down},
      {"review 2 5 " + shellQuote("Плохо"), "", 1, down},
      {"photo 3 " + shellQuote(dir.file("mine.png")), "", 1, down},
      {"reviews 2", "", 1, down},
      {"photos 3", "", 1, down},
  };
  for (const Row& row : faultRows) {
    SCOPED_TRACE("faulty service: " + row.args);
    auto r = faultyApi(row.args, row.input);
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    EXPECT_NE(r.out.find(row.printed), std::string::npos) << r.out << r.err;
  }
  // This runs against the devserver with the shared documents folder, so it uses whatever account
  // the failed login on the faulty service left there.
  auto kept = api("review 2 4 " + shellQuote("Снова хорошо"));
  EXPECT_EQ(kept.status, 0) << kept.out << kept.err;
  EXPECT_NE(kept.out.find("alert: Отзыв добавлен\n"), std::string::npos) << "the refused login replaced the account\n" << kept.out;

  // With the page count given as 4, the client reads 4 pages of 5: 20 reviews, next page 5.
  mode = Mode::PagesSaid;
  auto said = faultyApi("reviews 2 --all");
  EXPECT_EQ(said.status, 0) << said.out << said.err;
  EXPECT_NE(said.out.find("20 reviews, next page 5, the service counts 4 pages\n"), std::string::npos) << said.out << said.err;
  // pagesAsked was raised by the PagesSaid run and is reset so that only this run's requests are
  // counted.
  mode = Mode::PagesUnsaid;
  pagesAsked = 0;
  // stdout goes to `listed` rather than being captured, so the handler can read the pages printed
  // so far while the command is still running.
  auto unsaid = runTool("cityctl", "api reviews 2 --all --server " + faultyServer.baseURL() + " --documents " + shellQuote(docs) + " > " +
                                       shellQuote(listed), StdErr::Capture);
  EXPECT_EQ(unsaid.status, 0) << unsaid.err;
  const std::string printed = platform::readFile(listed).value_or("");
  EXPECT_NE(printed.find("1000 reviews, next page 201, stopped at 200 pages: the list is longer than 200 pages\n"), std::string::npos)
      << unsaid.err;
  EXPECT_NE(printed.find("again on page 200\n"), std::string::npos);
  EXPECT_EQ(pagesAsked, 200);
  EXPECT_EQ(pagesNotYetPrinted, 0) << "pages are printed only at the end";

  // An ftp address is refused with status 2 and names the --server option.
  auto bad = runTool("cityctl", "api ping --server ftp://x --documents " + shellQuote(docs), StdErr::Capture);
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--server: not an http or https address"), std::string::npos) << bad.err;
}

// The devserver laid out again forgets the clients it knew. `register` asks it rather than trusting
// the stored key, and a command whose key it refuses drops that key, so that the next one registers
// again instead of failing for good. The refusal is an answer: the command says what the service
// answered, not that nothing came.
TEST(CityctlApi, AClientTheServiceForgotRegistersAgain) {
  platform::TempDir dir;
  const std::string docs = dir.file("docs"), input = dir.file("input.txt");
  // Each root is laid out anew, so a server started on it knows no client registered with an
  // earlier one.
  auto layOut = [&](const std::string& root) {
    auto made = runTool("citygen", "server-root " + shellQuote(root) + " --scale 1", StdErr::Capture);
    EXPECT_EQ(made.status, 0) << made.err;
  };
  layOut(dir.file("root-1"));
  auto server = std::make_unique<testsupport::DevServerProcess>(dir.file("root-1"), dir.file("devserver-1.log"));
  ASSERT_FALSE(server->url().empty());
  ASSERT_EQ(runTool("cityctl", "fetch --server " + server->url() + " --documents " + shellQuote(docs) + " --city 1").status, 0);
  // Every command reads this file as standard input; site-user uses it as its password.
  ASSERT_TRUE(platform::writeFileAtomic(input, "secret\n"));
  // The lambda reads `server` at each call, so once the pointer is replaced the commands go to the
  // new server.
  auto api = [&](const std::string& args) {
    return runTool("cityctl", "api " + args + " --server " + server->url() + " --documents " + shellQuote(docs) + " < " +
                                  shellQuote(input), StdErr::Capture);
  };
  auto registered = api("register");
  ASSERT_EQ(registered.status, 0) << registered.err;

  struct Step {
    const char* args;
    int status;
    std::vector<std::string> printed;  // on standard output or error
  };
  // The fault text the client prints when a request is refused because the service no longer knows
  // the stored key.
  const std::string refused = "refused: the service answered with the fault login (Unknown client login.)\n";
  // Each round starts on a freshly laid-out server: its first step uses a key stored for an
  // earlier server, and the second step shows that the key was dropped and the client registered
  // again.
  const struct {
    const char* what;
    std::vector<Step> steps;
  } rounds[] = {
      {"register first", {{"register", 0, {"registered as dev-1\n"}}, {"site-user anna@example.org", 0, {"site user: ok\n"}}}},
      {"the stored key used at once",
       {{"site-user anna@example.org", 1,
         {"alert: SOAP fault: incorrect login\n", "site user: the fault login (Unknown client login.)\n"}},
        {"site-user anna@example.org", 0, {"site user: ok\n"}}}},
      {"the stored key asked for reviews",
       {{"reviews 2", 1, {"alert: SOAP fault: incorrect login\n", "page 1 of the reviews was " + refused}},
        {"reviews 2", 0, {"5 reviews, next page 2\n"}}}},
      {"the stored key asked for photos",
       {{"photos 2", 1, {"alert: SOAP fault: incorrect login\n", "the photo list was " + refused}},
        {"photos 2", 0, {"photo "}}}},
  };
  // Starts at 1 because root-1 is already in use; each round lays out root-2, root-3 and so on.
  int laidOut = 1;
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.what);
    // The old server object is destroyed before the next root is laid out and a new server is
    // started on it.
    server.reset();
    const std::string root = dir.file("root-" + std::to_string(++laidOut));
    layOut(root);
    server = std::make_unique<testsupport::DevServerProcess>(root, dir.file("devserver-" + std::to_string(laidOut) + ".log"));
    ASSERT_FALSE(server->url().empty());
    for (const Step& step : round.steps) {
      SCOPED_TRACE(step.args);
      auto r = api(step.args);
      EXPECT_EQ(r.status, step.status) << r.out << r.err;
      // Each expected message may be on either stream, so stdout and stderr are searched together.
      for (const std::string& printed : step.printed)
        EXPECT_NE((r.out + r.err).find(printed), std::string::npos) << r.out << r.err;
    }
  }
}

// A service that answers the registration with no key, and no key stored: every command whose
// request needs the key says why it failed and exits 1 at once (no wait for a time-out), and none
// of those requests reaches the service; the ping needs no key and is answered.
TEST(CityctlApi, AFailedRegistrationFailsEveryCommandThatNeedsTheKey) {
  platform::TempDir dir;
  citykit::FirmServiceOptions options;
  options.root = dir.file("service");
  ASSERT_TRUE(platform::makeDirectories(options.root));
  citykit::FirmService service(options);
  ASSERT_TRUE(service.open());
  ASSERT_TRUE(service.addReview(2, 1700000000, "Хорошо", 5, "anna") != 0);
  // Guards `registration` and `keyed`, which the handler uses while the test thread swaps the
  // reply and finally reads the list.
  std::mutex mutex;
  citykit::HttpReply registration;
  std::vector<std::string> keyed;  // requests that carry the key's token
  citykit::HttpServer server(
      [&](const citykit::HttpRequest& r) -> citykit::HttpReply {
        std::lock_guard lock(mutex);
        // Registration requests get the canned failure reply and never reach the real service.
        if (r.body.find("registerClientRequestElement") != std::string::npos) return registration;
        // Only ping and registration may pass without a key, so any other request recorded here
        // reached the service without one.
        if (r.body.find("pingRequestElement") == std::string::npos) keyed.push_back(r.body.substr(0, 400));
        return service.handleAPI(r);
      },
      0, 5000);
  ASSERT_TRUE(server.start());
  platform::Image picture(16, 12);
  ASSERT_TRUE(picture.writePNG(dir.file("mine.png")));

  struct Row {
    std::string args, input;
    int status;
  };
  const Row rows[] = {
      {"register", "", 1},
      {"ping", "", 0},
      {"reviews 2", "", 1},
      {"reviews 2 --all", "", 1},
      {"photos 2", "", 1},
      {"review 2 5 " + shellQuote("Хорошо"), "", 1},
      {"photo 2 " + shellQuote(dir.file("mine.png")), "", 1},
      {"login ivan@example.org", "secret", 1},
      {"site-user ivan@example.org", "secret", 1},
  };
  // Numbers a fresh documents folder for every row of every failure kind, so that no key is ever
  // stored.
  int run = 0;
  for (const auto& failure : testsupport::failedRegistrations()) {
    {
      std::lock_guard lock(mutex);
      // Each failure kind is set under the lock before its rows run.
      registration = failure.reply;
    }
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(failure.name) + ": " + row.args);
      const std::string docs = dir.file("docs-" + std::to_string(++run)), input = dir.file("input.txt");
      ASSERT_TRUE(platform::makeDirectories(docs));
      ASSERT_TRUE(platform::writeFileAtomic(input, row.input + "\n"));
      auto r = runTool("cityctl", "api " + row.args + " --server " + server.baseURL() + " --documents " + shellQuote(docs) + " < " +
                                      shellQuote(input), StdErr::Capture);
      EXPECT_EQ(r.status, row.status) << r.out << r.err;
      EXPECT_EQ(r.out.find("reviews, next page"), std::string::npos) << r.out;
      if (row.status == 0) {
        EXPECT_NE(r.out.find("clock offset: "), std::string::npos) << r.out << r.err;
      } else {
        EXPECT_NE((r.out + r.err).find(failure.alert), std::string::npos) << "the reason is not given\n" << r.out << r.err;
        // A failure that waited for a time-out would print this, so its absence shows the command
        // gave up at once.
        EXPECT_EQ(r.err.find("no answer within"), std::string::npos) << r.err;
      }
    }
  }
  std::lock_guard lock(mutex);
  // gtest builds the message only when the check fails, so front() is called only when `keyed` is
  // not empty.
  EXPECT_TRUE(keyed.empty()) << keyed.size() << " requests went out without a key, the first:\n" << keyed.front();
}

// The service behind TLS on loopback, its certificate signed by an authority of the test's own:
// trusted with --ca-file the whole exchange goes over https; without it, or with a certificate made
// out to another host, nothing reaches the service.
TEST(CityctlApi, HttpsServiceTrustedThroughCaFile) {
  // TestAuthority needs openssl and TlsTerminator needs socat, so the test skips rather than fails
  // without them.
  if (!platform::fileExists("/usr/bin/openssl") || !platform::fileExists("/usr/bin/socat"))
    GTEST_SKIP() << "needs the openssl and socat programs";
  platform::TempDir dir;
  const std::string root = dir.file("root"), docs = dir.file("docs"), certs = dir.file("certs");
  ASSERT_TRUE(platform::makeDirectories(root) && platform::makeDirectories(docs) && platform::makeDirectories(certs));
  testsupport::TestAuthority authority(certs);
  ASSERT_TRUE(authority.ok());
  auto loopback = authority.issue("loopback", "IP:127.0.0.1,DNS:localhost");
  auto elsewhere = authority.issue("elsewhere", "DNS:elsewhere.example");
  ASSERT_FALSE(loopback.certificate.empty() || elsewhere.certificate.empty());

  const std::string serverLog = dir.file("devserver.log");
  testsupport::DevServerProcess server(root, serverLog, {"--clock-skew", "120"});
  ASSERT_FALSE(server.url().empty()) << platform::readFile(serverLog).value_or("");
  const int plainPort = std::stoi(server.url().substr(server.url().rfind(':') + 1));
  // Both terminators forward to the same plain server, so the only difference between them is the
  // certificate they present.
  testsupport::TlsTerminator rightName(loopback.certificate, loopback.key, plainPort, dir.file("tls-1.log"));
  testsupport::TlsTerminator wrongName(elsewhere.certificate, elsewhere.key, plainPort, dir.file("tls-2.log"));
  ASSERT_NE(rightName.port(), 0) << platform::readFile(dir.file("tls-1.log")).value_or("");
  ASSERT_NE(wrongName.port(), 0) << platform::readFile(dir.file("tls-2.log")).value_or("");

  auto served = [&] {
    std::string log = platform::readFile(serverLog).value_or("");
    int count = 0;
    // Each search restarts one character after the last match, so every successful POST line is
    // counted once.
    for (size_t at = log.find("POST /api/ -> 200"); at != std::string::npos; at = log.find("POST /api/ -> 200", at + 1)) ++count;
    return count;
  };
  // The service writes its log line after the answer has gone, so a count read straight after a
  // command may miss that command's own requests; wait until the count has held still a moment.
  auto settled = [&] {
    // Reads the count every 100 ms until it is the same three times in a row, or gives up after 50
    // reads; e.g. 4, 5, 5, 5, 5 returns 5.
    int count = served();
    for (int quiet = 0, rounds = 0; quiet < 3 && rounds < 50; ++rounds) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const int now = served();
      quiet = now == count ? quiet + 1 : 0;
      count = now;
    }
    return count;
  };
  struct Row {
    const char* what;
    std::string command;
    int port;
    bool trust;
    int status;
    std::string printed;
  };
  const std::string refused = "alert: Не удалось установить защищенное соединение с сервером.\n";
  const Row rows[] = {
      {"registration over https", "register", rightName.port(), true, 0, "registered as dev-"},
      {"ping over https", "ping", rightName.port(), true, 0, "clock offset: 12"},  // 120 s ahead, give or take a second
      {"the system's store only", "ping", rightName.port(), false, 1, refused},
      {"a certificate for another host", "ping", wrongName.port(), true, 1, refused},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The baseline is also taken once the count is settled, so log lines left by the previous row
    // are not counted for this one.
    const auto before = settled();
    std::string args = "api " + row.command + " --server https://127.0.0.1:" + std::to_string(row.port) + " --documents " + shellQuote(docs);
    // Without --ca-file only the system's store is used, which does not hold the test's authority.
    if (row.trust) args += " --ca-file " + shellQuote(authority.certificate());
    auto r = runTool("cityctl", args, StdErr::Capture);
    EXPECT_EQ(r.status, row.status) << r.out << r.err;
    EXPECT_NE(r.out.find(row.printed), std::string::npos) << r.out << r.err;
    // A successful command must add served requests; a refused one must add none, which shows
    // nothing passed through the terminator to the service.
    if (row.status == 0) EXPECT_GT(settled(), before) << "the answer came from somewhere else";
    else EXPECT_EQ(settled(), before) << "a request went through an unverified peer";
  }

  // A --ca-file that does not exist is a usage error with status 2, as the ftp address is in the
  // first test.
  auto missing = runTool("cityctl", "api ping --server https://127.0.0.1:1 --documents " + shellQuote(docs) + " --ca-file " +
                                        shellQuote(dir.file("none.pem")), StdErr::Capture);
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("--ca-file"), std::string::npos) << missing.err;
}

}  // namespace
