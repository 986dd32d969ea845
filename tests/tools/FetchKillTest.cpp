// cityctl fetch killed at many moments of an install, over a slowed loopback server: the city is
// always the old one or the new one, config.dat stays readable, and the next start leaves nothing
// of the killed run behind.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "citykit/CitySchema.h"
#include "citykit/HttpServer.h"
#include "core/SQDB.h"
#include "core/ZipArchive.h"
#include "platform/base/Files.h"
#include "support/CityRows.h"
#include "support/RunTool.h"

namespace {

using testsupport::cityRows;
namespace fs = std::filesystem;

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : fs::recursive_directory_iterator(dir)) out.push_back(e.path().lexically_relative(dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

void copyFolder(const std::string& from, const std::string& to) {
  platform::removeTree(to);
  fs::copy(from, to, fs::copy_options::recursive);
}

class FetchKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.file("root");
    ASSERT_TRUE(platform::makeDirectories(root));
    ASSERT_TRUE(platform::writeFileAtomic(root + "/update2.php", "5|Город|city5|13|37!"));
    std::mt19937 noise(11);
    auto blob = [&](size_t n) {
      Value::Bytes b(n);
      for (auto& c : b) c = static_cast<uint8_t>(noise());
      return Value(b);
    };
    // Version 12, installed at first.
    std::string v12 = dir.file("v12.db3");
    {
      auto db = citykit::createCityDatabase(v12);
      ASSERT_TRUE(db);
      ASSERT_TRUE(db->executeSimpleQuery("BEGIN; INSERT INTO version VALUES ('12', 1); INSERT INTO map_city VALUES (5, 'Город', 3452);"));
      for (int i = 1; i <= 200; ++i)
        ASSERT_TRUE(db->executeQuery("INSERT INTO db_branch VALUES (?1, ?2, 1)", {Value(i), Value("Фирма " + std::to_string(i))}));
      ASSERT_TRUE(db->executeSimpleQuery("COMMIT"));
    }
    // Version 13 whole, and the update from 12 to 13.
    std::string v13 = dir.file("city5.db3");
    fs::copy_file(v12, v13);
    std::string update = dir.file("1.db3");
    {
      SQDB db;
      ASSERT_TRUE(db.openPath(v13));
      auto u = citykit::createCityDatabase(update);
      ASSERT_TRUE(u && u->executeSimpleQuery(citykit::kUpdateSchemaSQL));
      for (SQDB* d : {&db, u.get()}) {
        ASSERT_TRUE(d->executeSimpleQuery("BEGIN; DELETE FROM version; INSERT INTO version VALUES ('13', 1);"));
        for (int i = 150; i <= 1500; ++i)
          ASSERT_TRUE(d->executeQuery("REPLACE INTO db_branch VALUES (?1, ?2, 2)", {Value(i), Value("Новая фирма " + std::to_string(i))}));
        ASSERT_TRUE(d->executeQuery("INSERT INTO MapTiles VALUES (1, 1, ?1, NULL, NULL)", {blob(300000)}));
        ASSERT_TRUE(d->executeSimpleQuery("COMMIT"));
      }
      ASSERT_TRUE(db.executeSimpleQuery("DELETE FROM db_branch WHERE id_branch = 2"));
      ASSERT_TRUE(u->executeSimpleQuery("INSERT INTO deleting VALUES ('DELETE FROM db_branch WHERE id_branch = 2')"));
    }
    oldRows = cityRows(v12);
    newRows = cityRows(v13);
    ASSERT_FALSE(oldRows.empty());
    ASSERT_NE(oldRows, newRows);
    auto archive = [&](const std::string& name, const std::string& entry, const std::string& file) {
      ZipArchive z;
      ASSERT_TRUE(z.CreateZipFile2(name));
      ASSERT_TRUE(z.addFileToZip(file, entry));
      ASSERT_TRUE(z.CloseZipFile2());
    };
    archive(dir.file("city5.v12.zip"), "city5.db3", v12);
    archive(root + "/city5.zip", "city5.db3", v13);
    archive(root + "/city5.update12.zip", "1.db3", update);

    // A slow network: each archive takes a few tenths of a second.
    server = std::make_unique<citykit::HttpServer>(
        [this](const citykit::HttpRequest& req) {
          auto reply = citykit::serveFolder(servedRoot)(req);
          if (req.path.ends_with(".zip")) reply.bytesPerSecond = 1500000;
          return reply;
        },
        0, 400);
    ASSERT_TRUE(server->start());

    // The starting folder: version 12 installed, selected and recorded in config.dat.
    std::string first = dir.file("first");
    ASSERT_TRUE(platform::makeDirectories(first));
    fs::copy_file(root + "/update2.php", first + "/update2.php");
    fs::copy_file(dir.file("city5.v12.zip"), first + "/city5.zip");
    servedRoot = first;
    start = dir.file("start");
    auto r = testsupport::runTool("cityctl", "fetch --server " + server->baseURL() + " --documents '" + start + "' --city 5",
                                  testsupport::StdErr::Capture);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(filesIn(start), (std::vector<std::string>{"city5.db3", "config.dat"}));
    servedRoot = root;
  }

  // Starts a fetch of city 5 on `docs`, as the user's run that will be killed.
  pid_t spawnFetch(const std::string& docs, bool update) {
    std::string bin = std::string(VELKOR_BINARY_DIR) + "/cityctl";
    std::vector<std::string> args = {bin, "fetch", "--server", server->baseURL(), "--documents", docs, "--city", "5"};
    if (update) args.push_back("--update");
    return testsupport::spawnQuietly(std::move(args));
  }

  platform::TempDir dir;
  std::string root, servedRoot, start;
  std::unique_ptr<citykit::HttpServer> server;
  std::vector<std::string> oldRows, newRows;
};

TEST_F(FetchKillTest, AnInstallKilledAtAnyMomentLeavesTheOldCityOrTheNewAndNothingElse) {
  const std::string docs = dir.file("docs");
  for (bool update : {true, false}) {
    SCOPED_TRACE(update ? "incremental" : "full");
    // A run that is not killed: how long an install takes, and that it brings the new city.
    copyFolder(start, docs);
    auto t0 = std::chrono::steady_clock::now();
    pid_t pid = spawnFetch(docs, update);
    ASSERT_GT(pid, 0);
    int st = 0;
    waitpid(pid, &st, 0);
    const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
    // The new city as this kind of install makes it (an update keeps the old rows it does not touch).
    const auto installed = cityRows(docs + "/city5.db3");
    if (!update) {
      ASSERT_TRUE(installed == newRows);
    }
    ASSERT_NE(std::find(installed.begin(), installed.end(), "version|t:13|i:1"), installed.end());
    ASSERT_TRUE(installed != oldRows);

    const int points = 12;
    int oldSeen = 0, newSeen = 0;
    for (int i = 1; i <= points; ++i) {
      const double at = whole * i / (points + 1);
      SCOPED_TRACE("killed after " + std::to_string(at) + " s of " + std::to_string(whole));
      copyFolder(start, docs);
      pid = spawnFetch(docs, update);
      ASSERT_GT(pid, 0);
      std::this_thread::sleep_for(std::chrono::duration<double>(at));
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);

      // The next start: reads config.dat and the city, and clears what the killed run left.
      auto next = testsupport::runTool("cityctl", "fetch --server " + server->baseURL() + " --documents '" + docs + "'",
                                       testsupport::StdErr::Capture);
      EXPECT_EQ(next.status, 0) << next.err;
      EXPECT_EQ(filesIn(docs), (std::vector<std::string>{"city5.db3", "config.dat"})) << next.err;
      auto rows = cityRows(docs + "/city5.db3");
      bool isOld = rows == oldRows, isNew = rows == installed;
      EXPECT_TRUE(isOld || isNew) << "a city in between";
      oldSeen += isOld;
      newSeen += isNew;
      // The catalogue reads the version the file holds.
      EXPECT_NE(next.out.find(std::string("5\tГород\tcity5\t13\t") + (isNew ? "13\tno" : "12\tyes")), std::string::npos)
          << next.out;
    }
    // The kills fell both before and after the install's end.
    EXPECT_GT(oldSeen, 0);
  }
}

// The very first install, before config.dat knows of any city: what a kill leaves is cleared once
// the next start has the list.
TEST_F(FetchKillTest, AFirstInstallKilledAtAnyMomentLeavesNoCityOrTheNewOne) {
  const std::string docs = dir.file("docs");
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid = spawnFetch(docs, false);
  ASSERT_GT(pid, 0);
  int st = 0;
  waitpid(pid, &st, 0);
  const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  ASSERT_TRUE(cityRows(docs + "/city5.db3") == newRows);

  const int points = 8;
  for (int i = 1; i <= points; ++i) {
    const double at = whole * i / (points + 1);
    SCOPED_TRACE("killed after " + std::to_string(at) + " s of " + std::to_string(whole));
    platform::removeTree(docs);
    pid = spawnFetch(docs, false);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::duration<double>(at));
    kill(pid, SIGKILL);
    waitpid(pid, &st, 0);

    auto next = testsupport::runTool("cityctl", "fetch --server " + server->baseURL() + " --documents '" + docs + "'",
                                     testsupport::StdErr::Capture);
    EXPECT_EQ(next.status, 0) << next.err;
    auto files = filesIn(docs);
    // Installed (and perhaps recorded), or nothing at all.
    bool installed = files == std::vector<std::string>{"city5.db3"} ||
                     files == std::vector<std::string>{"city5.db3", "config.dat"};
    EXPECT_TRUE(installed || files.empty()) << ::testing::PrintToString(files) << next.err;
    if (installed) {
      EXPECT_TRUE(cityRows(docs + "/city5.db3") == newRows) << "a city in between";
    }
  }
}

}  // namespace
