#include <gtest/gtest.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "core/AppFixture.h"
#include "core/ConfigArchive.h"
#include "core/RawPlist.h"
#include "core/SQDB.h"
#include "core/SQLiteExtensions.h"
#include "platform/base/Log.h"
#include "search/BookmarkController.h"

namespace {

using platform::Value;

const char* const kPassword = "p@ss-wörd";
const char* const kRsaKey = "-----BEGIN RSA PRIVATE KEY-----\nMIIBOgIBAAJBAKj34GkxFhD90vcNLYLInFEX6Ppy1tPf9Cnzj4p4WGeKLs1Pt8Qu\n-----END RSA PRIVATE KEY-----\n";

std::string readAll(const std::string& path) { return platform::readFile(path).value_or("<missing>"); }

void writeConfig(const std::string& folder, const ConfigData& config) {
  std::string bytes = EncodeConfig(config);
  ASSERT_FALSE(bytes.empty());
  ASSERT_TRUE(platform::writeFileAtomic(platform::joinPath(folder, "config.dat"), bytes, 0600));
}

ConfigData decodeFile(const std::string& path) {
  std::string bytes = readAll(path);
  auto config = DecodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  EXPECT_TRUE(config) << path << " does not decode";
  return config.value_or(ConfigData{});
}

// In the order and form the bookmark store writes them: favourites, last searches, then a record it
// could not read (a city that is no whole number), kept as it was.
Value::Array sampleBookmarks() {
  return {
      Value(Value::Array{Value(2), Value(0), Value(0), Value("Дом"), Value("дом"),
                         Value(Value::Array{Value(12), Value("Дом"), Value("house"), Value(-4), Value(0),
                                            Value(100), Value(200)}),
                         Value(0)}),
      Value(Value::Array{Value(2), Value(7), Value(0), Value("Кафе «Ёлка»"), Value("кафе ёлка|7"),
                         Value(Value::Array{Value(), Value("Кафе"), Value("f"), Value(5), Value(6)}), Value(1)}),
      Value(Value::Array{Value(2), Value(9), Value(1), Value(""), Value("x"), Value(Value::Array{}), Value(2.5)}),
  };
}

class ConfigTest : public AppTest {};

TEST_F(ConfigTest, EveryKeySurvivesASaveAndALoad) {
  makeCityFile({.id = 1, .dbName = "c1", .name = "Первый", .version = std::make_pair(std::string("2.5"), 1)});
  makeCityFile({.id = 2, .dbName = "c2", .name = "Второй"});
  platform::LogCapture log;
  newApp();
  app->LoadConfig();  // nothing there yet: starts empty
  EXPECT_TRUE(app->CityArray.empty());
  EXPECT_EQ(app->DocPath, docs.path());

  auto c1 = cityRecord({.id = 1, .dbName = "c1", .name = "Первый"});
  c1->SizeDownloaded = 1234567;
  c1->version = "old";
  c1->NewVersion = "2.5";
  c1->GpsZone = "33";
  auto c2 = cityRecord({.id = 2, .dbName = "c2", .name = "Второй"});
  app->CityArray = {c1, c2};
  app->SetCity(c1);
  ASSERT_EQ(app->CurrentCity, c1);
  app->DefaultZoom = -1;
  app->DefaultPositionX = 1234.5f;
  app->DefaultPositionY = -1.0f;
  auto s1 = std::make_shared<SearchCacheItem>();
  s1->what = "кафе";
  s1->where = "Ленина";
  s1->idnum = "17";
  auto s2 = std::make_shared<SearchCacheItem>();
  s2->what = "аптека";
  app->SearchCache = {s1, s2};
  gBookmarkController->LoadConfig(sampleBookmarks());
  app->APILogin = "user";
  app->APIPass = kPassword;
  app->RSAKey = kRsaKey;
  app->RSAAPILogin = "api-7";
  app->SaveConfig();

  std::string path = docs.file("config.dat");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The archive itself, as written.
  ConfigData saved = decodeFile(path);
  EXPECT_EQ(saved.City, 1);
  EXPECT_EQ(saved.Zoom, -1);
  EXPECT_DOUBLE_EQ(saved.PosX, 1234.5);
  EXPECT_DOUBLE_EQ(saved.PosY, -1.0);
  ASSERT_TRUE(saved.CityArray);
  ASSERT_EQ(saved.CityArray->size(), 2u);
  const City& a = *saved.CityArray->at(0);
  EXPECT_EQ(a.idnum, 1);
  EXPECT_EQ(a.Name, "Первый");
  EXPECT_EQ(a.DBName, "c1");
  EXPECT_EQ(a.SizeDownloaded, 1234567);
  EXPECT_EQ(a.version, "old");
  EXPECT_EQ(a.GpsZone, "33");
  EXPECT_EQ(a.NewVersion, std::nullopt) << "the offered version is not archived";
  EXPECT_EQ(saved.CityArray->at(1)->version, std::nullopt);
  ASSERT_TRUE(saved.Bookmarks);
  EXPECT_EQ(*saved.Bookmarks, sampleBookmarks());

  // And what the application makes of it.
  app.reset();
  newApp();
  app->LoadConfig();
  ASSERT_TRUE(app->CurrentCity);
  EXPECT_EQ(app->CurrentCity->idnum, 1);
  ASSERT_EQ(app->CityArray.size(), 2u);
  EXPECT_EQ(app->CityArray[0], app->CurrentCity);
  EXPECT_EQ(app->CityArray[0]->SizeDownloaded, 1234567);
  EXPECT_EQ(app->CityArray[0]->version, "2.5") << "validation reads the installed version";
  EXPECT_FALSE(app->CityArray[0]->NeedUpate) << "before the city list no newer version is known";
  EXPECT_EQ(app->CityArray[0]->GpsZone, "33");
  EXPECT_EQ(app->CityArray[1]->Name, "Второй");
  EXPECT_EQ(app->DefaultZoom, -1);
  EXPECT_EQ(app->DefaultPositionX, 1234.5f);
  EXPECT_EQ(app->DefaultPositionY, -1.0f);
  ASSERT_EQ(app->SearchCache.size(), 2u);
  EXPECT_EQ(app->SearchCache[0]->what, "кафе");
  EXPECT_EQ(app->SearchCache[0]->where, "Ленина");
  EXPECT_EQ(app->SearchCache[0]->idnum, "17");
  EXPECT_EQ(app->SearchCache[1]->what, "аптека");
  EXPECT_EQ(app->SearchCache[1]->where, std::nullopt);
  EXPECT_EQ(app->SearchCache[1]->idnum, std::nullopt);
  EXPECT_EQ(gBookmarkController->SaveConfig(), sampleBookmarks());
  EXPECT_EQ(app->APILogin, "user");
  EXPECT_EQ(app->APIPass, kPassword);
  EXPECT_EQ(app->RSAKey, kRsaKey);
  EXPECT_EQ(app->RSAAPILogin, "api-7");

  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    EXPECT_EQ(line.find("BEGIN RSA"), std::string::npos) << line;
  }
}

TEST_F(ConfigTest, TextsThatWereNeverSetAreNotWritten) {
  makeCityFile({.id = 1, .dbName = "c1"});
  newApp();
  app->LoadConfig();
  app->CityArray = {cityRecord({.id = 1, .dbName = "c1"})};
  app->SetCity(app->CityArray[0]);
  app->APILogin = "user";
  app->SaveConfig();

  std::string bytes = readAll(docs.file("config.dat"));
  plist_t root = nullptr;
  plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
  ASSERT_NE(root, nullptr);
  for (const char* key : {"City", "Zoom", "PosX", "PosY", "SearchCache", "CityArray", "Bookmarks", "APILogin"})
    EXPECT_NE(plist_dict_get_item(root, key), nullptr) << key;
  for (const char* key : {"APIPass", "RSAKey", "RSAAPILogin"}) EXPECT_EQ(plist_dict_get_item(root, key), nullptr) << key;
  EXPECT_EQ(plist_dict_get_size(root), 8u);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(root, "Zoom")), PLIST_UINT);
  EXPECT_EQ(plist_get_node_type(plist_dict_get_item(root, "PosX")), PLIST_REAL);
  plist_free(root);

  app.reset();
  newApp();
  app->LoadConfig();
  EXPECT_EQ(app->APILogin, "user");
  EXPECT_EQ(app->APIPass, std::nullopt);
  EXPECT_EQ(app->RSAKey, std::nullopt);
  EXPECT_FALSE(app->ValidateAuthentification());
}

TEST_F(ConfigTest, SavingWithoutACityWritesNothing) {
  newApp();
  app->DocPath = docs.path();
  app->APIPass = kPassword;
  app->SaveConfig();
  EXPECT_FALSE(platform::fileExists(docs.file("config.dat")));

  const std::string before = "an earlier configuration";
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), before, 0600));
  app->SaveConfig();
  EXPECT_EQ(readAll(docs.file("config.dat")), before);
}

TEST_F(ConfigTest, SavingBeforeTheFolderIsKnownWritesNothing) {
  makeCityFile({.id = 1, .dbName = "c1"});
  newApp();
  app->SetCity(cityRecord({.id = 1, .dbName = "c1"}));
  ASSERT_TRUE(app->CurrentCity);
  ASSERT_TRUE(app->DocPath.empty());
  bool inWorkingFolder = platform::fileExists("config.dat");
  app->SaveConfig();
  EXPECT_FALSE(platform::fileExists(docs.file("config.dat")));
  EXPECT_EQ(platform::fileExists("config.dat"), inWorkingFolder);
}

// A config.dat as another tool would write it: only some keys, plain integers, odd zones.
TEST_F(ConfigTest, AFileWithMissingKeysReadsZerosAndNones) {
  makeCityFile({.id = 1, .dbName = "c1", .name = "Первый"});
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "City", plist_new_uint(1));
  plist_t cities = plist_new_array();
  struct {
    int id;
    const char* db;
    const char* zone;  // null: no key "7"
    const char* expected;
  } zones[] = {{1, "c1", nullptr, "46"}, {2, "c2", "99", "46"},  {3, "c3", "+proj=merc +a=1", "46"},
               {4, "c4", "7", "7"},      {5, "c5", "", "46"},    {6, "c6", "60", "60"},
               {7, "c7", "0", "46"},     {8, "c8", "-5", "46"},  {9, "c9", "4.5", "46"},
               {10, "c10", "37N", "37N"}, {11, "c11", "44S", "44S"}, {12, "c12", "05", "46"}};
  for (const auto& z : zones) {
    plist_t c = plist_new_dict();
    plist_dict_set_item(c, "1", plist_new_uint(static_cast<uint64_t>(z.id)));
    plist_dict_set_item(c, "3", plist_new_string(z.db));
    if (z.zone) plist_dict_set_item(c, "7", plist_new_string(z.zone));
    plist_array_append_item(cities, c);
  }
  plist_array_append_item(cities, plist_new_string("not a city"));
  plist_dict_set_item(root, "CityArray", cities);
  plist_dict_set_item(root, "APILogin", plist_new_string("user"));
  plist_dict_set_item(root, "SearchCache", plist_new_string("not a list"));
  char* out = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &out, &length);
  plist_free(root);
  ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), std::string(out, length), 0600));
  plist_to_bin_free(out);

  newApp();
  app->LoadConfig();
  EXPECT_EQ(app->DefaultZoom, 0);
  EXPECT_EQ(app->DefaultPositionX, 0.0f);
  EXPECT_EQ(app->DefaultPositionY, 0.0f);
  EXPECT_EQ(app->APILogin, "user");
  EXPECT_EQ(app->APIPass, std::nullopt);
  EXPECT_TRUE(app->SearchCache.empty());
  EXPECT_TRUE(gBookmarkController->SaveConfig().empty());
  ASSERT_EQ(app->CityArray.size(), std::size(zones));
  for (size_t i = 0; i < std::size(zones); ++i) {
    EXPECT_EQ(app->CityArray[i]->idnum, zones[i].id);
    EXPECT_EQ(app->CityArray[i]->GpsZone, zones[i].expected) << (zones[i].zone ? zones[i].zone : "<none>");
    if (i > 0) {
      EXPECT_FALSE(app->CityArray[i]->NeedUpate) << "a city without a file is only left unselected";
    }
  }
  ASSERT_TRUE(app->CurrentCity);
  EXPECT_EQ(app->CurrentCity->Name, "Первый");
  EXPECT_TRUE(platform::fileExists(docs.file("config.dat")));
}

enum class FileState { Valid, Revision2, EmptyVersion, NoVersionTable, Missing, Locked };

TEST_F(ConfigTest, ValidationDropsTheSelectionAndDeletesOnlyRejectedFiles) {
  struct Case {
    const char* name;
    FileState state;
    bool selected, fileKept, needUpdate;
  } cases[] = {
      // No list has named a newer version yet: nothing to update.
      {"valid", FileState::Valid, true, true, false},
      {"revision 2", FileState::Revision2, false, false, true},
      {"empty version table", FileState::EmptyVersion, false, false, true},
      {"no version table", FileState::NoVersionTable, false, false, true},
      {"file missing", FileState::Missing, false, false, false},
      // Another connection still writing it when the wait ends: not opened now, but neither judged
      // nor offered for download, and still the chosen city.
      {"file locked by another connection", FileState::Locked, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case in a Documents folder of its own.
    const std::string folder = docs.file(std::to_string(static_cast<int>(c.state)));
    ASSERT_TRUE(platform::makeDirectories(folder));
    platform::setDocumentsPath(folder);
    auto file = [&](const char* name) { return platform::joinPath(folder, name); };
    makeCityFile({.id = 1, .dbName = "other", .name = "Другой"});
    CityFixture f{.id = 2, .dbName = "mine", .name = "Мой", .version = std::make_pair(std::string("3.1"), 1)};
    if (c.state == FileState::Revision2) f.version = std::make_pair(std::string("3.1"), 2);
    if (c.state == FileState::EmptyVersion || c.state == FileState::NoVersionTable) f.version.reset();
    if (c.state != FileState::Missing) makeCityFile(f);
    if (c.state == FileState::NoVersionTable) {
      SQDB db;
      ASSERT_TRUE(db.openPath(file("mine.db3")));
      ASSERT_TRUE(db.executeSimpleQuery("DROP TABLE version"));
    }
    SQDB locker;
    const int wait = velkor::writerWaitMs();
    if (c.state == FileState::Locked) {
      ASSERT_TRUE(locker.openPath(file("mine.db3")));
      ASSERT_TRUE(locker.executeSimpleQuery("BEGIN EXCLUSIVE"));
      velkor::setWriterWaitMs(50);  // never let go here: no need to wait a reader's whole wait
    }
    ConfigData config;
    config.City = 2;
    config.CityArray = std::vector<CityPtr>{cityRecord({.id = 1, .dbName = "other"}), cityRecord(f)};
    writeConfig(folder, config);

    newApp();
    app->LoadConfig();
    velkor::setWriterWaitMs(wait);
    ASSERT_EQ(app->CityArray.size(), 2u) << "the list stays whole";
    EXPECT_EQ(app->SavedCityBeingWritten, c.state == FileState::Locked);
    EXPECT_EQ(app->CurrentCity != nullptr, c.selected);
    if (c.selected) {
      EXPECT_EQ(app->CurrentCity->idnum, 2);
    }
    EXPECT_EQ(platform::fileExists(file("mine.db3")), c.fileKept);
    EXPECT_EQ(app->CityArray[1]->NeedUpate, c.needUpdate);
    if (c.state == FileState::Valid) {
      EXPECT_EQ(app->CityArray[1]->version, "3.1");
    }
    EXPECT_TRUE(platform::fileExists(file("other.db3")));
    EXPECT_EQ(app->CityArray[0]->version, "1.0");
    app.reset();
  }
}

// A city not opened because another process still writes it stays the chosen one: what the person
// changes meanwhile (a login, a bookmark) is saved with it, not dropped for want of an open city.
TEST_F(ConfigTest, SavingWhileTheChosenCityIsBeingWrittenKeepsItAndWhatChanged) {
  makeCityFile({.id = 2, .dbName = "mine", .name = "Мой"});
  ConfigData config;
  config.City = 2;
  config.CityArray = std::vector<CityPtr>{cityRecord({.id = 2, .dbName = "mine"})};
  writeConfig(docs.path(), config);
  SQDB locker;
  ASSERT_TRUE(locker.openPath(docs.file("mine.db3")));
  ASSERT_TRUE(locker.executeSimpleQuery("BEGIN EXCLUSIVE"));
  const int wait = velkor::writerWaitMs();
  velkor::setWriterWaitMs(50);
  newApp();
  app->LoadConfig();
  velkor::setWriterWaitMs(wait);
  ASSERT_FALSE(app->CurrentCity);
  app->APILogin = "reader";
  app->SaveConfig();
  ConfigData saved = decodeFile(docs.file("config.dat"));
  EXPECT_EQ(saved.City, 2);
  EXPECT_EQ(saved.APILogin, "reader");
}

TEST_F(ConfigTest, AnUnreadableFileIsKeptAsideAndTheSystemStartsEmpty) {
  makeCityFile({.id = 1, .dbName = "c1"});
  ConfigData good;
  good.City = 1;
  good.CityArray = std::vector<CityPtr>{cityRecord({.id = 1, .dbName = "c1"})};
  good.APIPass = kPassword;
  std::string full = EncodeConfig(good);
  plist_t array = plist_new_array();
  plist_array_append_item(array, plist_new_uint(1));
  char* out = nullptr;
  uint32_t length = 0;
  plist_to_bin(array, &out, &length);
  std::string arrayRoot(out, length);
  plist_to_bin_free(out);
  plist_t dict = plist_new_dict();
  plist_dict_set_item(dict, "City", plist_new_uint(1));
  plist_to_xml(dict, &out, &length);
  std::string xml(out, length);
  free(out);
  plist_free(array);
  plist_free(dict);

  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage", "this is not a property list at all, just some text"},
      {"truncated", full.substr(0, full.size() / 2)},
      {"cut before the trailer", full.substr(0, full.size() - 1)},
      {"empty", ""},
      {"root is an array", arrayRoot},
      {"XML, not binary", xml},
      // Each of these would exhaust the parser's stack or memory if it were handed over.
      {"nested 100 000 arrays deep", rawplist::deepConfig(100000)},
      {"references that multiply to 2^40 objects", rawplist::multiplyingConfig(40)},
      {"larger than any configuration", full + std::string(kConfigLimits.maxBytes, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::removeFile(docs.file("config.dat.bad"));
    ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), c.bytes, 0600));
    platform::LogCapture log;
    newApp();
    app->LoadConfig();
    EXPECT_FALSE(app->CurrentCity);
    EXPECT_TRUE(app->CityArray.empty());
    EXPECT_EQ(app->DefaultZoom, -1);
    EXPECT_EQ(app->APIPass, std::nullopt);
    EXPECT_FALSE(platform::fileExists(docs.file("config.dat")));
    EXPECT_EQ(readAll(docs.file("config.dat.bad")), c.bytes);
    EXPECT_TRUE(log.contains("config.dat.bad"));
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
    EXPECT_TRUE(platform::fileExists(docs.file("c1.db3"))) << "no city file is touched";
  }
}

TEST_F(ConfigTest, EveryUnreadableFileIsKeptBesideTheEarlierOnes) {
  const char* const contents[] = {"first damaged file", "second damaged file", "third damaged file"};
  const char* const keptAs[] = {"config.dat.bad", "config.dat.bad.1", "config.dat.bad.2"};
  for (int i = 0; i < 3; ++i) {
    // Written by hand or by another tool, readable by all: kept private all the same.
    ASSERT_TRUE(platform::writeFileAtomic(docs.file("config.dat"), contents[i], 0644));
    platform::LogCapture log;
    newApp();
    app->LoadConfig();
    EXPECT_FALSE(platform::fileExists(docs.file("config.dat")));
    EXPECT_TRUE(log.contains(std::string("kept as ") + keptAs[i])) << i;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(readAll(docs.file(keptAs[i])), contents[i]);
    struct stat st {};
    ASSERT_EQ(::stat(docs.file(keptAs[i]).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << keptAs[i];
  }
}

// Readable config.dat exists but this process may not open it: as another user when the tests run
// as root (root reads every file), else by taking the owner's read permission away.
TEST_F(ConfigTest, AFileThatCannotBeOpenedIsNeitherMovedNorWrittenOver) {
  makeCityFile({.id = 1, .dbName = "c1"});
  ConfigData good;
  good.City = 1;
  good.CityArray = std::vector<CityPtr>{cityRecord({.id = 1, .dbName = "c1"})};
  good.APIPass = kPassword;
  const std::string original = EncodeConfig(good);
  const std::string path = docs.file("config.dat");
  ASSERT_TRUE(platform::writeFileAtomic(path, original, 0600));
  // Anyone may create and rename files in the folder, so only the file's own mode stands in the way.
  ASSERT_EQ(::chmod(docs.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);

  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::_Exit(3);
        platform::LogCapture log;
        newApp();
        app->LoadConfig();
        // Settings change and are saved, as on any run.
        app->CurrentCity = cityRecord({.id = 1, .dbName = "c1"});
        app->APIPass = "changed";
        app->SaveConfig();
        app->SaveConfig();
        for (const auto& line : log.lines()) std::fprintf(stderr, "%s\n", line.c_str());
        std::_Exit(log.count("config.dat") == 1 && app->CityArray.empty() ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "config.dat cannot be opened \\(Permission denied\\)");

  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  EXPECT_EQ(readAll(path), original);
  for (const auto& entry : std::filesystem::directory_iterator(docs.path()))
    EXPECT_TRUE(entry.path().filename() == "config.dat" || entry.path().filename() == "c1.db3") << entry.path();
}

// A history this long is not a person's, but a file the next start would refuse must not replace
// one it reads.
TEST_F(ConfigTest, SavingNeverWritesAFileTheNextStartWouldSetAside) {
  makeCityFile({.id = 1, .dbName = "c1"});
  newApp();
  app->LoadConfig();
  app->CityArray = {cityRecord({.id = 1, .dbName = "c1"})};
  app->SetCity(app->CityArray[0]);
  app->SaveConfig();
  const std::string before = readAll(docs.file("config.dat"));
  ASSERT_FALSE(DecodeConfig(reinterpret_cast<const uint8_t*>(before.data()), before.size()) == std::nullopt);

  auto item = std::make_shared<SearchCacheItem>();
  item->what = std::string(1u << 20, 'a');
  for (size_t i = 0; i <= kConfigLimits.maxBytes >> 20; ++i) {
    auto copy = std::make_shared<SearchCacheItem>(*item);
    copy->what->back() = static_cast<char>('a' + i % 26);  // unequal texts: each is written out
    copy->what->front() = static_cast<char>('a' + i / 26);
    app->SearchCache.push_back(copy);
  }
  platform::LogCapture log;
  app->SaveConfig();
  EXPECT_EQ(readAll(docs.file("config.dat")), before);
  EXPECT_TRUE(log.contains("not written"));
}

ConfigData fullConfig() {
  ConfigData config;
  config.City = 7;
  config.Zoom = 3;
  config.PosX = 10.5;
  config.PosY = -2.25;
  auto s = std::make_shared<SearchCacheItem>();
  s->what = "что";
  s->idnum = "9";
  config.SearchCache = std::vector<SearchCacheItemPtr>{s, s};
  auto c = std::make_shared<City>();
  c->idnum = 7;
  c->Name = "Город";
  c->DBName = "g";
  c->version = "1";
  c->GpsZone = "44";
  config.CityArray = std::vector<CityPtr>{c, c};
  config.Bookmarks = sampleBookmarks();
  config.APILogin = "login";
  config.APIPass = kPassword;
  config.RSAKey = kRsaKey;
  config.RSAAPILogin = "api";
  return config;
}

bool saneCities(const ConfigData& config) {
  if (!config.CityArray) return true;
  for (const auto& city : *config.CityArray) {
    int zone = 0;
    bool south = false;
    if (!City::ParseGpsZone(city->GpsZone, &zone, &south)) return false;
  }
  return true;
}

// Every prefix and every single-byte change of a real file decodes without harm; what does decode
// still obeys the reading rules.
TEST(ConfigArchive, TruncatedAndDamagedFilesAreSafeToRead) {
  std::string bytes = EncodeConfig(fullConfig());
  ASSERT_FALSE(bytes.empty());
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  for (size_t n = 0; n < bytes.size(); ++n) {
    auto decoded = DecodeConfig(data, n);
    if (decoded) {
      EXPECT_TRUE(saneCities(*decoded)) << "prefix " << n;
    }
  }
  auto whole = DecodeConfig(data, bytes.size());
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->City, 7);
  std::string damaged = bytes;
  for (size_t i = 0; i < damaged.size(); ++i) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      damaged[i] = static_cast<char>(bytes[i] ^ flip);
      auto decoded = DecodeConfig(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size());
      if (decoded) {
        EXPECT_TRUE(saneCities(*decoded)) << "byte " << i;
      }
    }
    damaged[i] = bytes[i];
  }
}

// However deep a bookmark's parameters nest, what is written stays far inside the reading limit, so
// a save can never produce a file the next start refuses as too deep.
TEST(ConfigArchive, DeepBookmarksAreCutWhenWrittenNotRefusedWhenRead) {
  Value deep = Value(7);
  for (int i = 0; i < 40; ++i) deep = Value(Value::Array{deep});
  ConfigData config;
  config.Bookmarks = Value::Array{deep};
  std::string bytes = EncodeConfig(config);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  BinaryPlistLimits limits = kConfigLimits;
  limits.maxDepth = 18;
  EXPECT_EQ(CheckBinaryPlist(data, bytes.size(), limits), BinaryPlistShape::Fits);
  limits.maxDepth = 17;
  EXPECT_EQ(CheckBinaryPlist(data, bytes.size(), limits), BinaryPlistShape::TooDeep);
  auto back = DecodeConfig(data, bytes.size());
  ASSERT_TRUE(back);
  ASSERT_TRUE(back->Bookmarks);
  ASSERT_EQ(back->Bookmarks->size(), 1u);
  int levels = 0;
  for (const Value* v = &back->Bookmarks->front(); v->isArray() && !v->array().empty(); v = &v->array().front()) ++levels;
  EXPECT_EQ(levels, 15) << "kept down to the depth the reader keeps";
}

TEST(ConfigArchive, NumbersWrittenAsOtherKindsStillRead) {
  plist_t root = plist_new_dict();
  plist_dict_set_item(root, "City", plist_new_real(12.0));
  plist_dict_set_item(root, "Zoom", plist_new_bool(1));
  plist_dict_set_item(root, "PosX", plist_new_uint(40));
  plist_dict_set_item(root, "PosY", plist_new_string("5"));
  plist_dict_set_item(root, "APIPass", plist_new_uint(5));
  char* out = nullptr;
  uint32_t length = 0;
  plist_to_bin(root, &out, &length);
  plist_free(root);
  auto config = DecodeConfig(reinterpret_cast<const uint8_t*>(out), length);
  plist_to_bin_free(out);
  ASSERT_TRUE(config);
  EXPECT_EQ(config->City, 12);
  EXPECT_EQ(config->Zoom, 1);
  EXPECT_EQ(config->PosX, 40.0);
  EXPECT_EQ(config->PosY, 0.0) << "text is not a number";
  EXPECT_EQ(config->APIPass, std::nullopt) << "a number is not a text";
  EXPECT_EQ(config->CityArray, std::nullopt);
}

}  // namespace
