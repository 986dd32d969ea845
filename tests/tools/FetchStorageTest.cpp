// cityctl fetch against the devserver with hand-made archives and city lists, on a plain Documents
// folder, on one that runs out of room (a small tmpfs the test mounts in a mount namespace of its
// own) or one whose city file cannot be written. Every case ends with the city file compared row by
// row with what it held before or with what the archive brought.

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "citykit/CitySchema.h"
#include "core/CityController.h"
#include "core/ConfigArchive.h"
#include "core/SQDB.h"
#include "core/ZipArchive.h"
#include "platform/base/Files.h"
#include "support/CityRows.h"
#include "support/DevServerProcess.h"
#include "support/RunTool.h"

namespace {

using testsupport::cityRows;
using testsupport::shellQuote;

std::string bin(const char* tool) { return std::string(VELKOR_BINARY_DIR) + "/" + tool; }

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::vector<std::string> files;  // what the Documents folder holds afterwards
};

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir))
    out.push_back(e.path().lexically_relative(dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

class FetchStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = dir.file("root");
    ASSERT_TRUE(platform::makeDirectories(root));
    ASSERT_TRUE(platform::writeFileAtomic(root + "/update2.php", "5|Город|city5|13|37!"));
    // The installed city, version 12.
    oldCity = dir.file("old.db3");
    auto db = citykit::createCityDatabase(oldCity);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeSimpleQuery("INSERT INTO version VALUES ('12', 1);"
                                       "INSERT INTO map_city VALUES (5, 'Город', 3452);"
                                       "INSERT INTO db_branch VALUES (1, 'Старая фирма', 1), (2, 'Вторая', 1);"));
  }

  // A database at version 13 whose map tile holds `bytes` bytes, as an update or a whole city.
  std::string database(const std::string& name, size_t bytes, bool random, bool update) {
    std::string path = dir.file(name);
    auto db = citykit::createCityDatabase(path);
    EXPECT_TRUE(db);
    if (update) {
      EXPECT_TRUE(db->executeSimpleQuery(citykit::kUpdateSchemaSQL));
    } else {
      EXPECT_TRUE(db->executeSimpleQuery("INSERT INTO map_city VALUES (5, 'Город', 3452)"));
    }
    EXPECT_TRUE(db->executeSimpleQuery("INSERT INTO version VALUES ('13', 1);"
                                       "INSERT INTO db_branch VALUES (3, 'Новая фирма', 1);"));
    std::string blob(bytes, '\0');
    std::mt19937 noise(7);
    if (random)
      for (auto& b : blob) b = static_cast<char>(noise());
    EXPECT_TRUE(db->executeQuery("INSERT INTO MapTiles VALUES (1, 1, ?1, NULL, NULL)",
                                 {Value(Value::Bytes(blob.begin(), blob.end()))}));
    return path;
  }

  // An archive of one entry that unpacks to `mebibytes` MiB of zeros and takes about a thousandth of
  // that: the same compressed block again and again, each standing alone (a full flush before it).
  void serveExpanding(const std::string& name, const std::string& entry, unsigned mebibytes) {
    const std::string zeros(1 << 20, '\0');
    z_stream zs{};
    ASSERT_EQ(deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string block(1 << 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    zs.avail_in = static_cast<uInt>(zeros.size());
    zs.next_out = reinterpret_cast<Bytef*>(block.data());
    zs.avail_out = static_cast<uInt>(block.size());
    ASSERT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
    ASSERT_EQ(zs.avail_in, 0u);
    block.resize(block.size() - zs.avail_out);
    deflateEnd(&zs);
    const uLong blockCrc = crc32(0, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(zeros.size()));
    uLong crc = crc32(0, nullptr, 0);
    zipFile zf = zipOpen64((root + "/" + name).c_str(), APPEND_STATUS_CREATE);
    ASSERT_TRUE(zf);
    zip_fileinfo info{};
    ASSERT_EQ(zipOpenNewFileInZip2_64(zf, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1, 0),
              ZIP_OK);
    for (unsigned i = 0; i < mebibytes; ++i) {
      ASSERT_EQ(zipWriteInFileInZip(zf, block.data(), static_cast<unsigned>(block.size())), ZIP_OK);
      crc = crc32_combine(crc, blockCrc, static_cast<z_off_t>(zeros.size()));
    }
    const char last[] = {0x03, 0x00};  // an empty final block
    ASSERT_EQ(zipWriteInFileInZip(zf, last, 2), ZIP_OK);
    ASSERT_EQ(zipCloseFileInZipRaw64(zf, static_cast<ZPOS64_T>(mebibytes) << 20, crc), ZIP_OK);
    ASSERT_EQ(zipClose(zf, nullptr), ZIP_OK);
  }

  void serveArchive(const std::string& name, const std::string& entry, const std::string& file) {
    ZipArchive z;
    ASSERT_TRUE(z.CreateZipFile2(root + "/" + name));
    ASSERT_TRUE(z.addFileToZip(file, entry));
    ASSERT_TRUE(z.CloseZipFile2());
  }

  enum class Storage { Plain, Tmpfs, ReadOnly };
  // Runs `cityctl fetch --city 5` (with --update when asked) on a Documents folder holding the old
  // city: a plain folder, a tmpfs of `tmpfsBytes`, or a plain folder whose city file is read-only to
  // the (unprivileged) user that runs the fetch. False when the set-up is not possible here.
  bool fetch(const std::string& server, bool update, Storage storage, int64_t tmpfsBytes, Outcome& o, int city = 5) {
    std::string docs = dir.file("docs"), after = dir.file("after");
    platform::removeTree(docs);
    platform::removeTree(after);
    platform::makeDirectories(docs);
    platform::makeDirectories(after);
    std::string fetchCmd = shellQuote(bin("cityctl")) + " fetch --server " + server + " --documents " + shellQuote(docs) +
                           " --city " + std::to_string(city) + (update ? " --update" : "") + " > " + shellQuote(dir.file("out")) + " 2> " +
                           shellQuote(dir.file("err"));
    std::string script;
    std::string cmd;
    if (storage == Storage::Tmpfs) {
      script = "mount -t tmpfs -o size=" + std::to_string(tmpfsBytes) + " tmpfs " + shellQuote(docs) + " || exit 97\n" +
               "cp " + shellQuote(oldCity) + " " + shellQuote(docs + "/city5.db3") + " || exit 97\n" + fetchCmd + "\n" +
               "echo $? > " + shellQuote(dir.file("status")) + "\n" + "cp -a " + shellQuote(docs) + "/. " +
               shellQuote(after) + "\n";
      platform::writeFileAtomic(dir.file("run.sh"), script);
      cmd = (geteuid() == 0 ? "unshare -m sh " : "unshare -Urm sh ") + shellQuote(dir.file("run.sh"));
    } else {
      std::filesystem::copy_file(oldCity, docs + "/city5.db3");
      if (storage == Storage::ReadOnly && ::chmod((docs + "/city5.db3").c_str(), 0444) != 0) return false;
      script = fetchCmd + "\necho $? > " + shellQuote(dir.file("status")) + "\n";
      platform::writeFileAtomic(dir.file("run.sh"), script);
      if (storage == Storage::Plain) {
        cmd = "sh " + shellQuote(dir.file("run.sh"));
      } else if (geteuid() == 0) {
        // Root writes through any mode: the fetch runs as nobody, owner of the folder.
        std::string chown = "chown -R 65534:65534 " + shellQuote(dir.path());
        if (std::system(chown.c_str()) != 0) return false;
        cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups sh " + shellQuote(dir.file("run.sh"));
      } else {
        cmd = "sh " + shellQuote(dir.file("run.sh"));
      }
      after = docs;
    }
    int rc = std::system((cmd + " 2>/dev/null").c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) == 97 || !platform::fileExists(dir.file("status"))) return false;
    o.status = std::atoi(platform::readFile(dir.file("status")).value_or("-1").c_str());
    o.out = platform::readFile(dir.file("out")).value_or("");
    o.err = platform::readFile(dir.file("err")).value_or("");
    o.files = filesIn(after);
    afterCity = after + "/city5.db3";
    platform::removeFile(dir.file("status"));
    return true;
  }

  platform::TempDir dir;
  std::string root, oldCity, afterCity;
};

TEST_F(FetchStorageTest, AFullDeviceFailsTheInstallWithItsAlertAndKeepsTheCity) {
  // Each archive is small (its tile compresses well) unless it is the incompressible one; the
  // tmpfs has room for the city and a little more than `spare`.
  const int64_t city = platform::fileSize(oldCity);
  struct Case {
    const char* why;
    bool update;
    size_t tileBytes;
    bool random;
    int64_t spare;
  } cases[] = {
      // The update fits unpacked, but the merge needs as much again.
      {"the merge outgrows the disk", true, 1 << 20, false, 1536 << 10},
      // The download is refused before a byte is written: it cannot fit.
      {"the archive is larger than the free space", false, 1 << 20, true, 256 << 10},
      // The download fits, the database unpacked from it does not.
      {"the unpacked database outgrows the disk", false, 4 << 20, false, 512 << 10},
  };
  const auto before = cityRows(oldCity);
  const auto bytes = platform::readFile(oldCity);
  ASSERT_FALSE(before.empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    platform::removeTree(root + "/city5.zip");
    platform::removeFile(root + "/city5.update12.zip");
    if (c.update) serveArchive("city5.update12.zip", "1.db3", database("u.db3", c.tileBytes, c.random, true));
    else serveArchive("city5.zip", "city5.db3", database("n.db3", c.tileBytes, c.random, false));
    testsupport::DevServerProcess server(root, dir.file("devserver.log"), {}, 50);
    ASSERT_FALSE(server.url().empty());
    Outcome o;
    if (!fetch(server.url(), c.update, Storage::Tmpfs, city + c.spare, o)) GTEST_SKIP() << "no tmpfs can be mounted here";
    EXPECT_EQ(o.status, 1) << o.out;
    EXPECT_NE(o.out.find(std::string("alert: ") + CityController::kDeviceFullText), std::string::npos) << o.out;
    EXPECT_EQ(o.out.find("installed 5"), std::string::npos) << o.out;
    EXPECT_EQ(o.files, std::vector<std::string>{"city5.db3"});
    EXPECT_EQ(cityRows(afterCity), before);
    EXPECT_EQ(platform::readFile(afterCity), bytes);
  }
}

TEST_F(FetchStorageTest, ACityFileThatCannotBeWrittenFailsTheUpdate) {
  serveArchive("city5.update12.zip", "1.db3", database("u.db3", 1000, true, true));
  testsupport::DevServerProcess server(root, dir.file("devserver.log"), {}, 50);
  ASSERT_FALSE(server.url().empty());
  const auto before = cityRows(oldCity);
  Outcome o;
  if (!fetch(server.url(), true, Storage::ReadOnly, 0, o)) GTEST_SKIP() << "the fetch cannot run as an unprivileged user here";
  EXPECT_EQ(o.status, 1) << o.out;
  EXPECT_NE(o.out.find(std::string("alert: ") + CityController::kDatabaseErrorText), std::string::npos) << o.out;
  EXPECT_EQ(o.out.find("installed 5"), std::string::npos) << o.out;
  EXPECT_EQ(o.files, std::vector<std::string>{"city5.db3"});
  EXPECT_EQ(cityRows(afterCity), before);
}

// An update that arrives but does not install is followed by the full archive, when the server has
// one; the fetch fails only when no archive installs.
TEST_F(FetchStorageTest, ArchivesThatDoNotInstallFallBackToTheFullArchiveOrFailTheFetch) {
  std::string garbage = dir.file("garbage");
  ASSERT_TRUE(platform::writeFileAtomic(garbage, std::string(5000, 'x')));
  std::string wide = database("wide.db3", 100, true, true);
  {
    SQDB db;
    ASSERT_TRUE(db.openPath(wide));
    ASSERT_TRUE(db.executeSimpleQuery("DROP TABLE version; CREATE TABLE version (ver TEXT, rev INTEGER, x TEXT);"
                                      "INSERT INTO version VALUES ('13', 1, 'x');"));
  }
  std::string good = database("good.db3", 100, true, true);
  std::string whole = database("whole.db3", 100, true, false);
  struct Case {
    const char* why;
    bool update;
    std::vector<std::pair<std::string, std::string>> entries;
    std::string full;              // with an update: the city5.db3 of the full archive, none when empty
    const char* installedFrom;     // null: nothing installs
  } cases[] = {
      {"the update's database is no database", true, {{"1.db3", garbage}}, "", nullptr},
      {"the update holds no numbered database", true, {{"readme.txt", garbage}, {"one.db3", good}}, "", nullptr},
      {"the update's version table does not fit", true, {{"1.db3", wide}}, "", nullptr},
      {"the update's database is no database, the full archive is", true, {{"1.db3", garbage}}, whole, "city5.zip"},
      {"the update's row does not fit, the full archive does", true, {{"1.db3", wide}}, whole, "city5.zip"},
      {"neither the update nor the full archive is a city", true, {{"1.db3", wide}}, garbage, nullptr},
      {"the full archive is no city", false, {{"city5.db3", garbage}}, "", nullptr},
      {"the full archive brings extra entries", false, {{"readme.txt", garbage}, {"__MACOSX/._city5.db3", garbage}, {"city5.db3", whole}}, "", "city5.zip"},
  };
  const auto before = cityRows(oldCity);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string name = c.update ? "city5.update12.zip" : "city5.zip";
    platform::removeFile(root + "/city5.zip");
    platform::removeFile(root + "/city5.update12.zip");
    ZipArchive z;
    ASSERT_TRUE(z.CreateZipFile2(root + "/" + name));
    for (const auto& [entry, file] : c.entries) ASSERT_TRUE(z.addFileToZip(file, entry));
    ASSERT_TRUE(z.CloseZipFile2());
    if (!c.full.empty()) serveArchive("city5.zip", "city5.db3", c.full);
    testsupport::DevServerProcess server(root, dir.file("devserver.log"), {}, 50);
    ASSERT_FALSE(server.url().empty());
    Outcome o;
    ASSERT_TRUE(fetch(server.url(), c.update, Storage::Plain, 0, o));
    if (c.update) {
      EXPECT_NE(o.err.find("the update did not install; the full archive is downloaded instead"), std::string::npos)
          << o.err;
    }
    if (c.installedFrom) {
      EXPECT_EQ(o.status, 0) << o.out << o.err;
      EXPECT_EQ(o.out.find(std::string("alert: ") + CityController::kDatabaseErrorText), std::string::npos) << o.out;
      EXPECT_NE(o.out.find(std::string("installed 5\tcity5\tversion 13\tfrom ") + c.installedFrom), std::string::npos)
          << o.out;
      EXPECT_EQ(o.files, (std::vector<std::string>{"city5.db3", "config.dat"}));
      EXPECT_EQ(cityRows(afterCity), cityRows(whole));
    } else {
      EXPECT_EQ(o.status, 1) << o.out;
      EXPECT_NE(o.out.find(std::string("alert: ") + CityController::kDatabaseErrorText), std::string::npos) << o.out;
      EXPECT_EQ(o.out.find("installed 5"), std::string::npos) << o.out;
      EXPECT_EQ(o.files, std::vector<std::string>{"city5.db3"});
      EXPECT_EQ(cityRows(afterCity), before);
    }
  }
}

TEST_F(FetchStorageTest, AnUpdateDeletesFromTablesItShipsNoRowsFor) {
  // Only a version and a deleting statement: the update carries no copy of db_branch.
  std::string onlyDeletes = dir.file("deletes.db3");
  {
    SQDB db;
    ASSERT_TRUE(db.openPath(onlyDeletes));
    ASSERT_TRUE(db.executeSimpleQuery(std::string("CREATE TABLE version (ver TEXT, rev INTEGER);"
                                                  "INSERT INTO version VALUES ('13', 1);") +
                                      citykit::kUpdateSchemaSQL +
                                      "INSERT INTO deleting VALUES ('DELETE FROM db_branch WHERE id_branch = 1');"));
  }
  serveArchive("city5.update12.zip", "1.db3", onlyDeletes);
  testsupport::DevServerProcess server(root, dir.file("devserver.log"), {}, 50);
  ASSERT_FALSE(server.url().empty());
  Outcome o;
  ASSERT_TRUE(fetch(server.url(), true, Storage::Plain, 0, o));
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_NE(o.out.find("installed 5\tcity5\tversion 13\tfrom city5.update12.zip"), std::string::npos) << o.out;
  EXPECT_NE(o.err.find("1 deleting statements run, 0 refused"), std::string::npos) << o.err;
  SQDB city;
  ASSERT_TRUE(city.openPath(afterCity));
  EXPECT_EQ(city.getIntEntry("SELECT count(*) FROM db_branch WHERE id_branch = 1"), 0);
  EXPECT_EQ(city.getIntEntry("SELECT count(*) FROM db_branch WHERE id_branch = 2"), 1);
  EXPECT_EQ(city.getStringEntry("SELECT ver FROM version"), "13");
}

std::map<int, std::string> zonesIn(const std::string& configFile) {
  std::map<int, std::string> zones;
  auto bytes = platform::readFile(configFile).value_or("");
  auto config = DecodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  if (config && config->CityArray)
    for (const auto& city : *config->CityArray) zones[city->idnum] = city->GpsZone;
  return zones;
}

TEST_F(FetchStorageTest, CitiesKeepTheirZoneOrTakeTheDefaultButStayListedAndInstallable) {
  ASSERT_TRUE(platform::writeFileAtomic(root + "/update2.php",
                                        "5|Город|city5|13|44S!6|Село|city6|13|+proj=merc!7|Посёлок|city7|13|!8|Хутор|city8|13|37N!"));
  serveArchive("city6.zip", "city6.db3", database("whole.db3", 100, true, false));
  testsupport::DevServerProcess server(root, dir.file("devserver.log"), {}, 50);
  ASSERT_FALSE(server.url().empty());
  Outcome o;
  ASSERT_TRUE(fetch(server.url(), false, Storage::Plain, 0, o, 6));
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  for (const char* row : {"\n5\tГород\tcity5\t13\t", "\n6\tСело\tcity6\t13\t", "\n7\tПосёлок\tcity7\t13\t",
                          "\n8\tХутор\tcity8\t13\t"})
    EXPECT_NE(o.out.find(row), std::string::npos) << row << o.out;
  EXPECT_NE(o.out.find("installed 6\tcity6\tversion 13"), std::string::npos) << o.out;
  const std::map<int, std::string> listed{{5, "44S"}, {6, "46"}, {7, "46"}, {8, "37N"}};
  EXPECT_EQ(zonesIn(dir.file("docs/config.dat")), listed);

  // A city the list no longer names keeps the zone config.dat holds for it through a start and a save.
  ASSERT_TRUE(platform::writeFileAtomic(root + "/update2.php", "6|Село|city6|13|37!"));
  auto again = testsupport::runTool("cityctl", "fetch --server " + server.url() + " --documents " +
                                                    shellQuote(dir.file("docs")) + " --city 6",
                                    testsupport::StdErr::Capture);
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  const std::map<int, std::string> kept{{5, "44S"}, {6, "37"}, {7, "46"}, {8, "37N"}};
  EXPECT_EQ(zonesIn(dir.file("docs/config.dat")), kept);
}

TEST_F(FetchStorageTest, AnArchiveThatExpandsPastTheFreeSpaceIsRefusedBeforeAByteIsWritten) {
  // About a megabyte to download, a gibibyte unpacked, on a device with a few megabytes to spare.
  serveExpanding("city5.zip", "city5.db3", 1024);
  ASSERT_LT(platform::fileSize(root + "/city5.zip"), 2 << 20);
  testsupport::DevServerProcess server(root, dir.file("devserver.log"), {}, 50);
  ASSERT_FALSE(server.url().empty());
  const auto before = cityRows(oldCity);
  Outcome o;
  if (!fetch(server.url(), false, Storage::Tmpfs, platform::fileSize(oldCity) + (4 << 20), o))
    GTEST_SKIP() << "no tmpfs can be mounted here";
  EXPECT_EQ(o.status, 1) << o.out;
  EXPECT_NE(o.out.find(std::string("alert: ") + CityController::kDeviceFullText), std::string::npos) << o.out;
  EXPECT_EQ(o.files, std::vector<std::string>{"city5.db3"});
  EXPECT_EQ(cityRows(afterCity), before);
  // Refused on what the archive declares, not by filling the device first.
  EXPECT_NE(o.err.find("unpacks to 1073741824 bytes"), std::string::npos) << o.err;
  EXPECT_EQ(o.err.find("No space left on device"), std::string::npos) << o.err;
}

}  // namespace
