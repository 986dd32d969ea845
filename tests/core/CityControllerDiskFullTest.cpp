// Installs on a storage that runs out of room or refuses writes: the city file ends either at its
// old version, row for row and byte for byte, or with the whole update; never in between.

#include <signal.h>
#include <sys/resource.h>

#include "core/CityControllerFixture.h"
#include "support/CityRows.h"
#include "support/FailingFileLayer.h"

namespace {

using testsupport::cityRows;
using testsupport::FailingFileLayer;

const char* const kList = "5|Город|city5|13|37!";

// A city at version 12 and an update to 13 that touches plain tables, full-text tables, blobs and
// the version row, and deletes a firm.
class DiskFullTest : public CatalogTest {
 protected:
  std::string oldCity(const std::string& path) {
    auto db = cityDatabase(path, "12");
    EXPECT_TRUE(db->executeSimpleQuery("BEGIN"));
    for (int i = 1; i <= 40; ++i)
      EXPECT_TRUE(db->executeQuery("INSERT INTO db_branch VALUES (?1, ?2, 1)", {Value(i), Value("Фирма " + std::to_string(i))}));
    EXPECT_TRUE(db->executeQuery("INSERT INTO dv_stops (id, name, x, y, type, uuoid, routes, near_stops) "
                                 "VALUES (7, 'Вокзал', 1, 2, 29, '7', '', '')"));
    EXPECT_TRUE(db->executeSimpleQuery("COMMIT"));
    return path;
  }
  std::string updateFile(const std::string& path) {
    auto u = updateDatabase(path);
    EXPECT_TRUE(u->executeSimpleQuery("BEGIN"));
    for (int i = 30; i <= 400; ++i)
      EXPECT_TRUE(u->executeQuery("INSERT INTO db_branch VALUES (?1, ?2, 2)", {Value(i), Value("Новая фирма " + std::to_string(i))}));
    for (int i = 100; i < 160; ++i)
      EXPECT_TRUE(u->executeQuery("INSERT INTO dv_stops (id, name, x, y, type, uuoid, routes, near_stops) "
                                  "VALUES (?1, ?2, 1, 2, 29, '1', '', '')",
                                  {Value(i), Value("Остановка " + std::to_string(i))}));
    std::string blob(120000, '\0');
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<char>((i * 2654435761u) >> 11);
    EXPECT_TRUE(u->executeQuery("INSERT INTO MapTiles VALUES (1, 1, ?1, NULL, NULL)", {Value(Value::Bytes(blob.begin(), blob.end()))}));
    EXPECT_TRUE(u->executeQuery("INSERT INTO deleting VALUES ('DELETE FROM db_branch WHERE id_branch = 2')"));
    EXPECT_TRUE(u->executeQuery("INSERT INTO version VALUES ('13', 1)"));
    EXPECT_TRUE(u->executeSimpleQuery("COMMIT"));
    return path;
  }
};

TEST_F(DiskFullTest, AFullDiskAtAnyWriteOfTheMergeKeepsTheOldCityOrTheWholeUpdate) {
  const std::string model = oldCity(work.file("model.db3"));
  const std::string update = updateFile(work.file("1.db3"));
  const auto before = cityRows(model);
  const auto modelBytes = platform::readFile(model);
  ASSERT_FALSE(before.empty());
  const std::string city = work.file("city.db3");

  // One merge as the update is large against the connection's memory, so that SQLite writes pages
  // out while statements run; a failure there makes SQLite end the transaction by itself.
  auto merge = [&](long writesAllowed, long* writes) {
    std::filesystem::copy_file(model, city, std::filesystem::copy_options::overwrite_existing);
    FailingFileLayer layer(writesAllowed);
    CityController::MergeStats stats;
    {
      SQDB c, u;
      EXPECT_TRUE(c.openPath(city) && u.openPath(update));
      c.executeSimpleQuery("PRAGMA cache_size = 4");
      stats = CityController::MergeUpdateDatabase(c.db(), u.db(), CityController::MergedTables());
    }
    if (writes) *writes = layer.writes();
    return stats;
  };

  long total = 0;
  ASSERT_TRUE(merge(-1, &total).committed);
  const auto after = cityRows(city);
  ASSERT_NE(after, before);
  ASSERT_GT(total, 10);

  platform::LogCapture log;
  const long step = std::max(1L, total / 45);
  int failures = 0;
  for (long allowed = 0; allowed <= total; allowed += step) {
    SCOPED_TRACE("writes allowed: " + std::to_string(allowed) + " of " + std::to_string(total));
    auto stats = merge(allowed, nullptr);
    EXPECT_EQ(stats.committed, allowed >= total);
    if (stats.committed) {
      EXPECT_EQ(cityRows(city), after);
    } else {
      ++failures;
      EXPECT_TRUE(stats.diskFull);
      // Read once (which plays back any journal the failure left), then compare.
      EXPECT_EQ(cityRows(city), before);
      EXPECT_EQ(platform::readFile(city), modelBytes);
      EXPECT_FALSE(platform::fileExists(city + "-journal"));
    }
  }
  EXPECT_GT(failures, 20);
  // Some failures came while a statement spilled pages, where SQLite ends the transaction itself.
  EXPECT_TRUE(log.contains("the database ended the transaction"));
}

TEST_F(DiskFullTest, AFullDiskDuringTheUpdateShowsTheFullDeviceAndKeepsTheCity) {
  const std::string cityFile = oldCity(docs.file("city5.db3"));
  serveFile("city5.update12.zip", zip("u.zip", {{"1.db3", updateFile(work.file("1.db3"))}}));
  ASSERT_TRUE(loadList(kList));
  CityPtr city = app->GetCityById(5);
  app->SetCity(city);
  city->SizeDownloaded = 777;
  app->SaveConfig();
  const auto config = platform::readFile(docs.file("config.dat"));
  const auto before = cityRows(cityFile);
  const auto bytes = platform::readFile(cityFile);
  {
    FailingFileLayer layer(3);
    EXPECT_FALSE(download(rowOf(5)));
    EXPECT_GT(layer.failedWrites(), 0);
  }
  EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kDeviceFullText});
  EXPECT_EQ(cityRows(cityFile), before);
  EXPECT_EQ(platform::readFile(cityFile), bytes);
  EXPECT_EQ(city->version, "12");
  EXPECT_EQ(city->SizeDownloaded, 777);
  EXPECT_EQ(platform::readFile(docs.file("config.dat")), config);
  EXPECT_EQ(docsFiles(), (std::vector<std::string>{"city5.db3", "config.dat"}));
  EXPECT_EQ(gCityDB->getStringEntry("SELECT name FROM db_branch WHERE id_branch = 2"), "Фирма 2");
}

// The archive's own file cannot grow (a per-process file size limit stands in for a full disk).
TEST_F(DiskFullTest, AFailedWriteOfTheDownloadShowsTheFullDeviceAndLeavesNoFile) {
  ASSERT_TRUE(loadList(kList));
  std::string big(600000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  serve("city5.zip", citykit::HttpReply::text(200, big));
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = 100000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  bool installed = download(rowOf(5));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(installed);
  EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kDeviceFullText});
  EXPECT_TRUE(docsFiles().empty());
  EXPECT_FALSE(app->GetCityById(5)->version);
}

TEST_F(DiskFullTest, AnArchiveLargerThanAnyCityIsRefusedBeforeAByteIsWritten) {
  ASSERT_TRUE(loadList(kList));
  citykit::HttpReply huge = citykit::HttpReply::text(200, std::string(1000, 'z'));
  huge.sendLength = false;
  huge.headers.emplace_back("Content-Length", "1000000000000");
  huge.stallSeconds = 5;
  serve("city5.zip", huge);
  platform::LogCapture log;
  EXPECT_FALSE(download(rowOf(5)));
  EXPECT_EQ(visibleAlertTexts(), std::vector<std::string>{CityController::kDatabaseErrorText});
  EXPECT_TRUE(log.contains("1000000000000 bytes announced"));
  EXPECT_TRUE(docsFiles().empty());
  EXPECT_EQ(controller()->TotalDownload, 0);
}

}  // namespace
