/*
 * Runs catalogue tests against a real loopback server. CatalogTest starts an HTTP server whose
 * answers come from a mutex-guarded map keyed by the path after /upload/iphone/ (unknown paths get
 * a 404 page) and points the update server address at it. It then makes a fresh application on the
 * temporary Documents folder and routes the controller's screen and finished callbacks into
 * vectors the tests read. Tests register replies with serve or serveFile, call LoadList or
 * DownloadCity, and spin the real-clock run loop until a result is appended. City and update
 * databases are copied from one empty database made once; archives are zipped from work-folder
 * files.
 */
#pragma once
// The catalogue against a real HTTP server on loopback: a whole application on a temporary
// Documents folder, the run loop on its real clock, a fake city screen, and archives built in code.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "citykit/CitySchema.h"
#include "citykit/HttpServer.h"
#include "core/AppFixture.h"
#include "core/CityController.h"
#include "core/ZipArchive.h"
#include "platform/base/Log.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/net/URLConnection.h"
#include "platform/ui/Alert.h"
#include "support/NoServices.h"

// Records what the controller asks of the city list: reload count, touch state, back button and
// leaving the selector; selectedCityRow answers -1 unless a test sets it.
struct FakeCityScreen : CityListScreen {
  int reloads = 0;
  bool touches = false;
  bool backHidden = false;
  int selected = -1;
  int left = 0;
  void reloadCityTable() override { ++reloads; }
  void setCityTableUserInteractionEnabled(bool on) override { touches = on; }
  int selectedCityRow() const override { return selected; }
  void setBackButtonHidden(bool hidden) override { backHidden = hidden; }
  void leaveCitySelector() override { ++left; }
};

struct FakeCityCell : CityCell {
  bool installed = false;
  bool checkHidden = true;
  bool hasVersionText() const override { return installed; }
  void setCheckMarkHidden(bool hidden) override { checkHidden = hidden; }
};

class CatalogTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    // Transfers are real: the loop waits on sockets by the real clock.
    platform::RunLoop::main().setVirtualClock(false);
    platform::AlertView::resetAll();
    // Every alert event except dismissal is recorded, so alertTexts keeps the whole history while
    // visibleAlertTexts gives what is on screen now.
    platform::AlertView::setObserver([this](const platform::AlertView& a, platform::AlertView::Event e) {
      if (e != platform::AlertView::Event::Dismissed) alertTexts.push_back(a.message());
    });
    // The handler takes the same mutex as serve, since requests can arrive while a test changes
    // the replies.
    server = std::make_unique<citykit::HttpServer>([this](const citykit::HttpRequest& req) { return reply(req); }, 0, 200);
    ASSERT_TRUE(server->start());
    platform::ServiceAddresses addresses = testsupport::noServices();
    // Only the update server points at the loopback server; every other service keeps the
    // addresses from noServices.
    addresses.updateServer = server->baseURL();
    platform::setServiceAddresses(addresses);
    newApp();
    app->DocPath = docs.path();
    controller()->Screen = &screen;
    controller()->ListFinished = [this](bool ok) { listResults.push_back(ok); };
    controller()->DownloadFinished = [this](bool ok) { downloadResults.push_back(ok); };
  }

  void TearDown() override {
    // The fake screen is detached first, so nothing calls into it while the application is taken
    // down.
    if (app && gCityController) gCityController->Screen = nullptr;
    // Waits up to 5 s for open connections to finish before the application and then the server
    // go.
    platform::RunLoop::main().runUntil([] { return platform::URLConnection::activeCount() == 0; }, 5);
    AppTest::TearDown();
    server.reset();
    platform::AlertView::setObserver({});
    platform::AlertView::resetAll();
    platform::setServiceAddresses(testsupport::noServices());
  }

  CityController* controller() { return gCityController; }

  // What the server answers for a path under /upload/iphone/ (the query is part of the key).
  void serve(const std::string& name, citykit::HttpReply r) {
    std::lock_guard<std::mutex> lock(mutex);
    // A later call for the same name replaces the earlier reply.
    replies[name] = std::move(r);
  }
  void serveFile(const std::string& name, const std::string& file) {
    citykit::HttpReply r;
    r.bodyFile = file;
    serve(name, r);
  }
  citykit::HttpReply reply(const citykit::HttpRequest& req) {
    std::lock_guard<std::mutex> lock(mutex);
    std::string prefix = "/upload/iphone/";
    if (req.target.compare(0, prefix.size(), prefix) == 0) {
      auto it = replies.find(req.target.substr(prefix.size()));
      if (it != replies.end()) return it->second;
    }
    return citykit::HttpReply::text(404, "<html><body>Not Found</body></html>");
  }
  std::vector<std::string> requested() const {
    std::vector<std::string> out;
    // Strips the prefix from each target the server recorded, so lists compare with the names
    // given to serve.
    for (auto& t : server->targets()) out.push_back(t.substr(std::string("/upload/iphone/").size()));
    return out;
  }

  bool loadList(const std::string& text) {
    serve("update2.php?t=1", citykit::HttpReply::text(200, text));
    // Counted before the call so an earlier result is not taken for this one; the same holds in
    // download.
    size_t before = listResults.size();
    controller()->LoadList();
    bool ended = platform::RunLoop::main().runUntil([&] { return listResults.size() > before; }, 10);
    return ended && listResults.back();
  }

  // Downloads the row's city and waits until the download has ended; the install's outcome.
  bool download(int row, double seconds = 20) {
    size_t before = downloadResults.size();
    controller()->DownloadCity(row);
    bool ended = platform::RunLoop::main().runUntil([&] { return downloadResults.size() > before; }, seconds);
    EXPECT_TRUE(ended) << "the download did not end";
    // Let posted dismissals arrive.
    platform::RunLoop::main().runUntil([] { return false; }, 0.05);
    return ended && downloadResults.back();
  }

  int rowOf(int id) const {
    for (size_t i = 0; i < app->CityArray.size(); ++i)
      if (app->CityArray[i]->idnum == id) return static_cast<int>(i);
    return -1;
  }

  // An empty city database at `path`: a copy of one made once (making one is slow, every table
  // being its own synced transaction).
  static std::unique_ptr<SQDB> emptyCityDatabase(const std::string& path) {
    // Static for the whole process: the empty database is built once, and if building fails, made
    // stays false and the next call tries again.
    static platform::TempDir templates;
    static bool made = false;
    std::string model = templates.file("empty.db3");
    if (!made) {
      made = citykit::createCityDatabase(model) != nullptr;
      if (!made) return nullptr;
    }
    std::filesystem::copy_file(model, path, std::filesystem::copy_options::overwrite_existing);
    auto db = std::make_unique<SQDB>();
    if (!db->openPath(path)) return nullptr;
    // Durability is not needed for test files, and writes without syncing are faster.
    db->executeSimpleQuery("PRAGMA synchronous = OFF");
    return db;
  }

  // A city database at `path` with the version row and the city's own record.
  std::unique_ptr<SQDB> cityDatabase(const std::string& path, const std::string& ver, int id = 5,
                                     const std::string& name = "Город") {
    auto db = emptyCityDatabase(path);
    EXPECT_TRUE(db);
    if (!db) return db;
    // Revision 1 is what an update's version row must carry to be accepted.
    EXPECT_TRUE(db->executeQuery("INSERT INTO version (ver, rev) VALUES (?1, 1)", {Value(ver)}));
    EXPECT_TRUE(db->executeQuery("INSERT INTO map_city (id_city, name, phonecode) VALUES (?1, ?2, 3452)",
                                 {Value(id), Value(name)}));
    return db;
  }

  // An update database: the city tables plus "deleting".
  std::unique_ptr<SQDB> updateDatabase(const std::string& path) {
    auto db = emptyCityDatabase(path);
    EXPECT_TRUE(db);
    if (db) {
      // Adds the update tables, including "deleting", to the copied city schema.
      EXPECT_TRUE(db->executeSimpleQuery(citykit::kUpdateSchemaSQL));
    }
    return db;
  }

  std::string zip(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string path = work.file(name);
    ZipArchive z;
    EXPECT_TRUE(z.CreateZipFile2(path));
    for (const auto& [entry, file] : entries) EXPECT_TRUE(z.addFileToZip(file, entry)) << entry;
    EXPECT_TRUE(z.CloseZipFile2());
    return path;
  }

  std::vector<std::string> docsFiles() const {
    std::vector<std::string> out;
    // Recursive, so folders and files inside them appear as relative paths; sorted so the lists
    // compare exactly.
    for (auto& e : std::filesystem::recursive_directory_iterator(docs.path()))
      out.push_back(e.path().lexically_relative(docs.path()).string());
    std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<std::string> visibleAlertTexts() const {
    std::vector<std::string> out;
    for (auto& a : platform::AlertView::visibleAlerts()) out.push_back(a->message());
    return out;
  }

  // Built and served from here, so docsFiles sees only what the controller writes.
  platform::TempDir work;  // archives and databases before they are served
  std::unique_ptr<citykit::HttpServer> server;
  std::mutex mutex;
  std::map<std::string, citykit::HttpReply> replies;
  FakeCityScreen screen;
  std::vector<bool> listResults;
  std::vector<bool> downloadResults;
  std::vector<std::string> alertTexts;
};
