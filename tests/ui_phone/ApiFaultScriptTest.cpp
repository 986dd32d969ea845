// The review and photo screens of both interfaces when the firm service fails them: the velkor
// program itself, headless, on a fetched city, its API on a loopback service whose store is down or
// whose registration gives no key. Whether the registration fails, the handshake's ping or the firm
// request itself, the person is told and the list ends with its empty row instead of a spinner.
// VELKOR_UI_SHOTS=DIR keeps the pictures.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "citykit/FirmService.h"
#include "citykit/HttpServer.h"
#include "platform/base/Files.h"
#include "support/DevServerProcess.h"
#include "support/FailedRegistration.h"
#include "support/RunTool.h"
#include "support/SoapFault.h"

using testsupport::shellQuote;

namespace {

const char* kPhoneScript = R"(idle 5
tap "Поиск организаций"
wait 0.5
tap SearchViewController/WhatSearch
type "кафе"
key Return
wait 0.5
row SearchViewController/SearchTable 0 0
wait 0.5
expect "Адрес"
tap "Отзывы"
idle 5
wait 0.5
expect "$ALERT"
shot reviews-alert
alert 0
wait 0.5
expect-not "$ALERT"
expect "Нет отзывов"
shot reviews
tap "  Инфо"
wait 0.5
tap "Фотографии"
idle 5
wait 0.5
expect "$ALERT"
alert 0
wait 0.5
expect "Нет фотографий"
shot photos
)";

const char* kTabletScript = R"(idle 5
tap velkorViewController_iPad/WhatSearch
type "кафе"
key Return
wait 1
row velkorViewController_iPad/SearchTable 0 0
wait 1
expect "Адрес"
tap "Отзывы"
idle 5
wait 0.5
expect "$ALERT"
shot reviews-alert
alert 0
wait 0.5
expect-not "$ALERT"
tap 1000 740
wait 0.5
expect "Нет отзывов"
shot reviews
tap "Закрыть"
wait 0.5
row velkorViewController_iPad/SearchTable 0 0
wait 1
tap "Фото"
idle 5
wait 0.5
expect "$ALERT"
alert 0
wait 0.5
tap 1000 740
wait 0.5
expect "Нет фотографий"
shot photos
)";

// The script with the alert the failure shows.
std::string withAlert(std::string script, const std::string& alert) {
  for (size_t at = script.find("$ALERT"); at != std::string::npos; at = script.find("$ALERT", at + alert.size()))
    script.replace(at, 6, alert);
  return script;
}

}  // namespace

TEST(ApiFaultScript, TheAlertShowsAndTheListEndsOnBothInterfaces) {
  platform::TempDir work;
  auto server = testsupport::serveSmallTown(work.path(), 200);
  ASSERT_TRUE(server);
  const std::string docs = work.file("Documents");
  ASSERT_EQ(testsupport::runTool("cityctl", "fetch --server " + server->url() + " --documents " + shellQuote(docs) + " --city 1").status, 0);

  // The firm service with its store down (the handshake's ping or the firm requests fault), or its
  // registration failing.
  const testsupport::FailedRegistration failed = testsupport::failedRegistrations().front();
  enum class Down { Registration, Ping, Requests };
  std::atomic<Down> down{Down::Ping};
  citykit::FirmServiceOptions options;
  options.root = work.file("api");
  ASSERT_TRUE(platform::makeDirectories(options.root));
  citykit::FirmService service(options);
  ASSERT_TRUE(service.open());
  citykit::HttpServer api(
      [&](const citykit::HttpRequest& r) -> citykit::HttpReply {
        if (r.path.rfind("/photos/", 0) == 0) return service.handlePhoto(r);
        if (down == Down::Registration)
          return r.body.find("registerClientRequestElement") != std::string::npos ? failed.reply : service.handleAPI(r);
        const char* ping[] = {"pingRequestElement"};
        const char* requests[] = {"getFirmResponsesRequestElement", "getFirmPhotosRequestElement"};
        for (const char* element : down == Down::Ping ? std::vector<const char*>(std::begin(ping), std::end(ping))
                                                      : std::vector<const char*>(std::begin(requests), std::end(requests)))
          if (r.body.find(element) != std::string::npos) return testsupport::soapFaultReply("soap:Server", "Database down");
        return service.handleAPI(r);
      },
      0, 1000);
  ASSERT_TRUE(api.start());

  struct Row {
    const char* name;
    const char* interface;
    const char* script;
    Down down;
  };
  // No key is kept from a failed registration, so each start of the first two registers again. The
  // first start that registers then pings at once; the key kept from it lets the later starts ping
  // only when a list is asked for.
  const Row rows[] = {{"phone-registration", "", kPhoneScript, Down::Registration},
                      {"tablet-registration", " --tablet", kTabletScript, Down::Registration},
                      {"phone-requests", "", kPhoneScript, Down::Requests},
                      {"phone-ping", "", kPhoneScript, Down::Ping},
                      {"tablet-requests", " --tablet", kTabletScript, Down::Requests},
                      {"tablet-ping", " --tablet", kTabletScript, Down::Ping}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    down = row.down;
    const std::string script = work.file(std::string(row.name) + ".txt");
    const std::string shots = work.file(std::string("shots-") + row.name);
    ASSERT_TRUE(platform::writeFileAtomic(
        script, withAlert(row.script, row.down == Down::Registration ? failed.alert : "Сервер не выполнил запрос: Database down")));
    auto run = testsupport::runTool(
        "velkor", std::string("--headless") + row.interface + " --documents " + shellQuote(docs) + " --update-server " +
                      shellQuote(server->url()) + " --map-server " + shellQuote(server->url()) + " --api-server " + shellQuote(api.baseURL()) +
                      " --script " + shellQuote(script) + " --shots " + shellQuote(shots),
        testsupport::StdErr::Merge);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(platform::fileExists(platform::joinPath(shots, "reviews.png")));
    if (const char* keep = std::getenv("VELKOR_UI_SHOTS"); keep && *keep)
      for (const auto& shot : std::filesystem::directory_iterator(shots))
        std::filesystem::copy_file(shot.path(), std::filesystem::path(keep) / (std::string(row.name) + "-" + shot.path().filename().string()),
                                   std::filesystem::copy_options::overwrite_existing);
  }
}
