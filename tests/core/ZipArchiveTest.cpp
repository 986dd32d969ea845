/*
 * Tests ZipArchive both ways. Writing goes through CreateZipFile2, then addFileToZip or
 * addDataToZip, then CloseZipFile2 or the object's release. Reading is UnzipOpenFile and then
 * UnzipFileTo, and UnzipFileTo returns false when nothing is open. Extraction refuses entries that
 * would land outside the target folder or that are links, but still writes the rest and then
 * reports false. A damaged entry leaves any earlier file and no ".part-" temporary behind. The
 * acceptEntry filter skips names quietly, and a delegate decides overwrites unless extraction is
 * forced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "core/ZipArchive.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

using platform::TempDir;

namespace {

struct Entry {
  std::string name;
  std::string data;
  // Unix mode bits in octal: 0100644 is a regular file, 040755 a folder and 0120777 a symbolic
  // link.
  unsigned mode = 0100644;
};

// Uses EXPECT rather than ASSERT, since ASSERT needs a void function. A failure is reported and
// the path is still returned.
std::string makeZip(const std::string& path, const std::vector<Entry>& entries) {
  ZipArchive z;
  EXPECT_TRUE(z.CreateZipFile2(path));
  for (const auto& e : entries) EXPECT_TRUE(z.addDataToZip(e.data, e.name, e.mode)) << e.name;
  EXPECT_TRUE(z.CloseZipFile2());
  return path;
}

// Lists every file and folder below dir, relative to it and sorted. Folders appear as their own
// entries, so results compare against a fixed vector whatever the iteration order.
std::vector<std::string> filesUnder(const std::string& dir) {
  std::vector<std::string> out;
  for (auto& e : std::filesystem::recursive_directory_iterator(dir))
    out.push_back(e.path().lexically_relative(dir).string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ZipArchive, RoundTripOfFilesFoldersAndBinaryData) {
  TempDir tmp;
  std::string binary(70000, '\0');
  // Gives bytes 0 to 250 in a scattered pattern that includes NULs; for example, i = 1 gives 7919
  // % 251 = 138. A NUL-truncating path would fail the comparison.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 7919 % 251);
  platform::writeFileAtomic(tmp.file("src.bin"), binary);
  {
    ZipArchive z;
    ASSERT_TRUE(z.CreateZipFile2(tmp.file("a.zip")));
    ASSERT_TRUE(z.addFileToZip(tmp.file("src.bin"), "city.db3"));
    // The trailing slash and the folder mode make this a folder entry.
    ASSERT_TRUE(z.addDataToZip("", "sub/", 040755));
    // The backslash is taken as a separator, so the file comes out at sub/deep/t.txt.
    ASSERT_TRUE(z.addDataToZip("привет", "sub\\deep/t.txt"));
    ASSERT_TRUE(z.addDataToZip("", "empty"));
  }  // releasing closes the written archive
  platform::makeDirectories(tmp.file("out"));
  ZipArchive z;
  ASSERT_TRUE(z.UnzipOpenFile(tmp.file("a.zip")));
  ASSERT_TRUE(z.UnzipFileTo(tmp.file("out"), true));
  EXPECT_TRUE(z.UnzipCloseFile());
  EXPECT_EQ(platform::readFile(tmp.file("out/city.db3")), binary);
  EXPECT_EQ(platform::readFile(tmp.file("out/sub/deep/t.txt")), "привет");
  EXPECT_EQ(platform::readFile(tmp.file("out/empty")), "");
  EXPECT_EQ(filesUnder(tmp.file("out")),
            (std::vector<std::string>{"city.db3", "empty", "sub", "sub/deep", "sub/deep/t.txt"}));
  // Three of the four entries are files. The folder entry "sub/" is not counted.
  EXPECT_EQ(z.extractedFiles().size(), 3u);
}

TEST(ZipArchive, PasswordProtectedEntriesNeedThePassword) {
  TempDir tmp;
  if (!ZipArchive::EncryptionAvailable()) {
    // Then an archive with a password is refused rather than written in plain text.
    ZipArchive z;
    EXPECT_FALSE(z.CreateZipFile2(tmp.file("p.zip"), "секрет"));
    EXPECT_FALSE(platform::fileExists(tmp.file("p.zip")));
    // A password given for reading does not stop plain entries.
    {
      ZipArchive w;
      ASSERT_TRUE(w.CreateZipFile2(tmp.file("plain.zip")));
      ASSERT_TRUE(w.addDataToZip("plain", "x.txt"));
    }
    ZipArchive r;
    // A password given for reading does not stop an archive with no encrypted entries.
    ASSERT_TRUE(r.UnzipOpenFile(tmp.file("plain.zip"), "секрет"));
    EXPECT_TRUE(r.UnzipFileTo(tmp.path(), true));
    EXPECT_EQ(platform::readFile(tmp.file("x.txt")), "plain");
    return;
  }
  {
    ZipArchive z;
    ASSERT_TRUE(z.CreateZipFile2(tmp.file("p.zip"), "секрет"));
    ASSERT_TRUE(z.addDataToZip("hidden text", "x.txt"));
  }
  platform::makeDirectories(tmp.file("ok"));
  platform::makeDirectories(tmp.file("bad"));
  ZipArchive good;
  ASSERT_TRUE(good.UnzipOpenFile(tmp.file("p.zip"), "секрет"));
  EXPECT_TRUE(good.UnzipFileTo(tmp.file("ok"), true));
  EXPECT_EQ(platform::readFile(tmp.file("ok/x.txt")), "hidden text");
  ZipArchive wrong;
  ASSERT_TRUE(wrong.UnzipOpenFile(tmp.file("p.zip"), "другой"));
  // With the wrong password the entry fails and no partial file is left in "bad".
  EXPECT_FALSE(wrong.UnzipFileTo(tmp.file("bad"), true));
  EXPECT_TRUE(filesUnder(tmp.file("bad")).empty());
}

TEST(ZipArchive, EntriesLeadingOutsideOrLinksAreRefusedOthersExtracted) {
  TempDir tmp;
  std::string target = tmp.file("docs");
  platform::makeDirectories(target);
  // A link that already sits in the folder must not let an entry out either.
  ASSERT_EQ(::symlink(tmp.path().c_str(), (target + "/out").c_str()), 0);
  std::string abs = tmp.file("abs.db3");
  // Each entry tries a different way out: a parent reference, a nested one, an absolute path, a
  // backslash parent, a link entry, and a path through the existing link. Only good.db3 is safe.
  makeZip(tmp.file("evil.zip"), {
                                    {"../evil.db3", "x"},
                                    {"a/../../evil2.db3", "x"},
                                    {abs, "x"},
                                    {"..\\win.db3", "x"},
                                    {"link.db3", "/etc/passwd", 0120777},
                                    {"out/through-link.db3", "x"},
                                    {"good.db3", "fine"},
                                });
  platform::LogCapture log;
  ZipArchive z;
  ASSERT_TRUE(z.UnzipOpenFile(tmp.file("evil.zip")));
  EXPECT_FALSE(z.UnzipFileTo(target, true));
  EXPECT_EQ(platform::readFile(target + "/good.db3"), "fine");
  // recursive_directory_iterator does not follow links by default. So docs/out is listed as the
  // link itself, and anything written through it into tmp would show up at the top level.
  EXPECT_EQ(filesUnder(tmp.path()), (std::vector<std::string>{"docs", "docs/good.db3", "docs/out", "evil.zip"}));
  EXPECT_FALSE(platform::fileExists(abs));
  EXPECT_TRUE(log.contains("refused entry"));
}

TEST(ZipArchive, EntryFilterSkipsUnexpectedNamesButNotUnsafeOnes) {
  TempDir tmp;
  makeZip(tmp.file("f.zip"), {{"city5.db3", "db"}, {"config.dat", "evil"}});
  ZipArchive z;
  // Skipping a filtered name still lets UnzipFileTo return true, as the next check shows.
  z.acceptEntry = [](const std::string& n) { return n == "city5.db3"; };
  ASSERT_TRUE(z.UnzipOpenFile(tmp.file("f.zip")));
  platform::LogCapture log;
  EXPECT_TRUE(z.UnzipFileTo(tmp.path(), true));
  EXPECT_TRUE(platform::fileExists(tmp.file("city5.db3")));
  EXPECT_FALSE(platform::fileExists(tmp.file("config.dat")));
  EXPECT_TRUE(log.contains("skipped entry \"config.dat\""));

  // A name that leads outside is refused even when the filter would take it.
  makeZip(tmp.file("g.zip"), {{"city5.db3", "db"}, {"../city5.db3", "evil"}});
  z.acceptEntry = [](const std::string&) { return true; };
  ASSERT_TRUE(z.UnzipOpenFile(tmp.file("g.zip")));
  // The "in" folder is not made beforehand, yet in/city5.db3 appears.
  EXPECT_FALSE(z.UnzipFileTo(tmp.file("in"), true));
  // The top-level file still holds "db" from the first archive, so "../city5.db3" was not written
  // over it.
  EXPECT_EQ(platform::readFile(tmp.file("city5.db3")), "db");
  EXPECT_EQ(platform::readFile(tmp.file("in/city5.db3")), "db");
}

TEST(ZipArchive, CorruptEntryLeavesTheOldFileInPlaceAndNoTemporary) {
  TempDir tmp;
  std::string data(50000, 'q');
  // Every third byte varies, so the data compresses without being a single run.
  for (size_t i = 0; i < data.size(); i += 3) data[i] = static_cast<char>(i % 97);
  makeZip(tmp.file("c.zip"), {{"city.db3", data}});
  // Flip bytes in the middle of the compressed data.
  auto bytes = *platform::readFile(tmp.file("c.zip"));
  // The local header here is 30 bytes plus the 8-byte name, so bytes 200 to 239 lie inside the
  // compressed data.
  for (size_t i = 200; i < 240; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  platform::writeFileAtomic(tmp.file("c.zip"), bytes);
  platform::makeDirectories(tmp.file("d"));
  platform::writeFileAtomic(tmp.file("d/city.db3"), "old city");
  platform::LogCapture log;
  ZipArchive z;
  ASSERT_TRUE(z.UnzipOpenFile(tmp.file("c.zip")));
  EXPECT_FALSE(z.UnzipFileTo(tmp.file("d"), true));
  EXPECT_EQ(platform::readFile(tmp.file("d/city.db3")), "old city");
  EXPECT_EQ(filesUnder(tmp.file("d")), std::vector<std::string>{"city.db3"});
}

TEST(ZipArchive, TruncatedAndNonZipFilesDoNotOpenOrExtract) {
  TempDir tmp;
  makeZip(tmp.file("t.zip"), {{"a.txt", std::string(10000, 'a')}});
  auto bytes = *platform::readFile(tmp.file("t.zip"));
  ZipArchive z;
  // A cut of size - 5 keeps all but the tail of the end record, and even that archive must not
  // open.
  for (size_t cut : {size_t{0}, size_t{10}, bytes.size() / 2, bytes.size() - 5}) {
    platform::writeFileAtomic(tmp.file("cut.zip"), bytes.substr(0, cut));
    EXPECT_FALSE(z.UnzipOpenFile(tmp.file("cut.zip"))) << cut;
  }
  platform::writeFileAtomic(tmp.file("page.zip"), "<html>404</html>");
  EXPECT_FALSE(z.UnzipOpenFile(tmp.file("page.zip")));
  EXPECT_FALSE(z.UnzipFileTo(tmp.path(), true));  // nothing open
}

// Records error messages and declines every overwrite it is asked about.
struct Refuser : ZipArchiveDelegate {
  std::vector<std::string> errors;
  void ErrorMessage(const std::string& m) override { errors.push_back(m); }
  bool OverWriteOperation(const std::string&) override { return false; }
};

TEST(ZipArchive, DelegateDecidesOverwritingWhenNotForced) {
  TempDir tmp;
  makeZip(tmp.file("o.zip"), {{"a.txt", "new"}, {"b.txt", "new"}});
  platform::writeFileAtomic(tmp.file("a.txt"), "old");
  Refuser r;
  ZipArchive z;
  z.delegate = &r;
  ASSERT_TRUE(z.UnzipOpenFile(tmp.file("o.zip")));
  // Not forced, so the delegate is asked about the existing a.txt and keeps it. The new b.txt is
  // written and the call still returns true.
  EXPECT_TRUE(z.UnzipFileTo(tmp.path(), false));
  EXPECT_EQ(platform::readFile(tmp.file("a.txt")), "old");
  EXPECT_EQ(platform::readFile(tmp.file("b.txt")), "new");
  ASSERT_TRUE(z.UnzipOpenFile(tmp.file("o.zip")));
  // Forced extraction replaces a.txt although this delegate refuses overwrites.
  EXPECT_TRUE(z.UnzipFileTo(tmp.path(), true));
  EXPECT_EQ(platform::readFile(tmp.file("a.txt")), "new");
}

TEST(ZipArchive, Date1980IsTheFirstOfJanuary) {
  std::time_t t = ZipArchive::Date1980();
  std::tm tm{};
  // Local time, so local midnight. tm_year counts from 1900, making 80 mean 1980.
  localtime_r(&t, &tm);
  EXPECT_EQ(tm.tm_year, 80);
  EXPECT_EQ(tm.tm_mon, 0);
  EXPECT_EQ(tm.tm_mday, 1);
  EXPECT_EQ(tm.tm_hour, 0);
}

}  // namespace

namespace {

// Every prefix of an archive (and a few with bytes flipped) is refused or extracted, never more.
TEST(ZipArchive, TruncationAndDamageSweepStaysInsideTheFolder) {
  TempDir tmp;
  makeZip(tmp.file("s.zip"), {{"a.db3", std::string(3000, 'a')}, {"dir/b.txt", "bbbb"}, {"c", ""}});
  auto bytes = *platform::readFile(tmp.file("s.zip"));
  platform::LogCapture quiet;
  // Cuts run 0, 7, 14 and so on up to the size. Each is tried both intact and with its middle byte
  // inverted, and each round gets its own folder.
  for (size_t cut = 0; cut <= bytes.size(); cut += 7) {
    for (int damage = 0; damage < 2; ++damage) {
      TempDir round;
      std::string data = bytes.substr(0, cut);
      // An empty prefix has no middle byte to damage.
      if (damage && !data.empty()) data[data.size() / 2] = static_cast<char>(data[data.size() / 2] ^ 0xff);
      platform::writeFileAtomic(round.file("x.zip"), data);
      platform::makeDirectories(round.file("out"));
      ZipArchive z;
      // The results are ignored. Only what ends up on disk is checked.
      if (z.UnzipOpenFile(round.file("x.zip"))) z.UnzipFileTo(round.file("out"), true);
      z.UnzipCloseFile();
      for (auto& e : std::filesystem::recursive_directory_iterator(round.path())) {
        std::string rel = e.path().lexically_relative(round.path()).string();
        // rfind(…, 0) == 0 is a starts-with test: everything written must lie under "out".
        EXPECT_TRUE(rel == "x.zip" || rel.rfind("out", 0) == 0) << rel;
        EXPECT_EQ(rel.find(".part-"), std::string::npos) << "a temporary file stayed: " << rel;
      }
    }
  }
}

// The archive harness's seeds (tests/fuzz/make_seeds.py) through the extraction a download goes
// through: each opens as an archive, so the fuzzer starts past the signature, and each extracts what
// it stands for and nothing else.
TEST(ZipFuzzSeeds, EachOpensAndExtractsWhatItStandsFor) {
  const std::string seeds = VELKOR_SOURCE_DIR "/tests/fuzz/corpus/zip_extract_fuzz";
  // The explicit length keeps the NUL, giving a 16-byte header, and bytes 0 to 47 follow, 64 bytes
  // in all. Every .db3 extracted from a seed must match it exactly.
  std::string city("VELKOR_BD_v_1.0\0", 16);
  for (int i = 0; i < 48; ++i) city += static_cast<char>(i);
  struct Case {
    const char* seed;
    bool extracted;  // every entry extracted
    std::vector<std::string> files;
  } cases[] = {
      {"stored.zip", true, {"city.db3"}},
      {"deflated.zip", true, {"city.db3", "notes.txt"}},
      {"descriptor.zip", true, {"city.db3"}},  // sizes after the data
      {"folder.zip", true, {"update", "update/1.db3", "update/2.db3"}},
      {"backslash.zip", true, {"update", "update/1.db3"}},
      {"traversal.zip", false, {"good.db3"}},
      {"symlink.zip", false, {"good.db3"}},
      {"zip64.zip", true, {"city.db3", "notes.txt"}},
  };
  platform::LogCapture quiet;
  std::set<std::string> covered;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    covered.insert(c.seed);
    platform::TempDir tmp;
    const std::string out = tmp.file("out");
    ASSERT_TRUE(platform::makeDirectories(out));
    ZipArchive z;
    ASSERT_TRUE(z.UnzipOpenFile(seeds + "/" + c.seed));
    // For traversal.zip and symlink.zip the call returns false, yet good.db3 from them is still
    // extracted.
    EXPECT_EQ(z.UnzipFileTo(out, true), c.extracted);
    z.UnzipCloseFile();
    EXPECT_EQ(filesUnder(out), c.files);
    for (const auto& f : c.files) {
      if (f.ends_with(".db3")) {
        EXPECT_EQ(platform::readFile(out + "/" + f), city) << f;
      }
    }
    // The extra one is the "out" folder itself.
    EXPECT_EQ(filesUnder(tmp.path()).size(), c.files.size() + 1) << "something was written beside the folder";
  }
  // Every file in the seed folder must have a row above, so a new seed without one fails here.
  for (const auto& e : std::filesystem::directory_iterator(seeds))
    EXPECT_TRUE(covered.count(e.path().filename().string())) << e.path() << " has no row here";
}

}  // namespace
