#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include <string>

#include "citykit/CitySchema.h"
#include "platform/base/Files.h"
#include "support/RunTool.h"

namespace {

using Result = testsupport::ToolRun;

Result cityctl(const std::string& args) {
  return testsupport::runTool("cityctl", args, testsupport::StdErr::Capture);
}

}  // namespace

TEST(CityctlSql, PrintsRowsUnderAHeaderAndFailsWithTheDatabaseMessage) {
  platform::TempDir dir;
  std::string path = dir.file("c.db3");
  {
    auto db = citykit::createCityDatabase(path);
    ASSERT_TRUE(db);
    ASSERT_TRUE(db->executeSimpleQuery("INSERT INTO map_city VALUES (7, 'Омск', 3812);"
                                       "INSERT INTO map_city VALUES (8, 'Тара', NULL);"));
  }
  Result ok = cityctl("sql '" + path + "' 'SELECT id_city, name AS n, phonecode FROM map_city ORDER BY n COLLATE RUSSIAN'");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "id_city\tn\tphonecode\n7\tОмск\t3812\n8\tТара\tNULL\n");

  // A statement naming what the file does not hold is a wrong argument, said in the database's words.
  Result bad = cityctl("sql '" + path + "' 'SELECT * FROM nowhere'");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("no such table: nowhere"), std::string::npos) << bad.err;

  Result missing = cityctl("sql '" + dir.file("none.db3") + "' 'SELECT 1'");
  EXPECT_EQ(missing.status, 2);
  EXPECT_FALSE(platform::fileExists(dir.file("none.db3")));
}

// Blanks, comments and stray semicolons after the statement are no second statement.
TEST(CityctlSql, RunsTheStatementWhateverBlanksAndCommentsFollowIt) {
  platform::TempDir dir;
  const std::string path = dir.file("c.db3");
  ASSERT_TRUE(citykit::createCityDatabase(path));
  for (const char* tail : {"", ";", "  ;\n", "; -- the end", ";\n/* two\n lines */ ;; ", " -- no semicolon"}) {
    SCOPED_TRACE(tail);
    const std::string n = std::to_string(std::strlen(tail));
    Result r = cityctl("sql '" + path + "' " + testsupport::shellQuote("INSERT INTO map_city VALUES (" + n + ", 'Омск', NULL)" + tail));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    Result row = cityctl("sql '" + path + "' " + testsupport::shellQuote("SELECT name FROM map_city WHERE id_city = " + n));
    EXPECT_EQ(row.out, "name\nОмск\n") << row.err;
  }
}

// What an update killed halfway leaves: the city file with some pages of the change written, and
// the journal that undoes them beside it. Undone by the tool that may write it; reported, the file
// left as it is, when the tool may not (as another user when the tests run as root).
TEST(CityctlSql, AChangeCutShortIsUndoneAsTheApplicationDoesOrReported) {
  platform::TempDir dir;
  const std::string path = dir.file("c.db3");
  auto db = citykit::createCityDatabase(path);
  ASSERT_TRUE(db);
  ASSERT_TRUE(db->executeSimpleQuery("BEGIN"));
  for (int i = 1; i <= 300; ++i)
    ASSERT_TRUE(db->executeQuery("INSERT INTO db_branch VALUES (?1, 'Фирма', 1)", {Value(i)}));
  ASSERT_TRUE(db->executeSimpleQuery("COMMIT"));
  // A cache too small for the change: pages go to the file before the end, the journal first.
  ASSERT_TRUE(db->executeSimpleQuery("PRAGMA cache_size = 2; BEGIN; DELETE FROM db_branch;"));
  ASSERT_TRUE(db->executeQuery("INSERT INTO MapTiles VALUES (1, 1, ?1, NULL, NULL)",
                               {Value(Value::Bytes(400000, 7))}));
  const auto cityBytes = platform::readFile(path).value_or(""), journalBytes = platform::readFile(path + "-journal").value_or("");
  ASSERT_FALSE(journalBytes.empty());
  ASSERT_TRUE(db->executeSimpleQuery("ROLLBACK"));
  auto killedCopy = [&](const std::string& folder) {
    platform::makeDirectories(folder);
    EXPECT_TRUE(platform::writeFileAtomic(folder + "/k.db3", cityBytes, 0644));
    EXPECT_TRUE(platform::writeFileAtomic(folder + "/k.db3-journal", journalBytes, 0644));
    return folder + "/k.db3";
  };

  const std::string killed = killedCopy(dir.file("mine"));
  Result r = cityctl("sql '" + killed + "' 'SELECT count(*) AS n FROM db_branch'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "n\n300\n");
  EXPECT_NE(r.err.find("a change that was cut short was undone"), std::string::npos) << r.err;
  EXPECT_FALSE(platform::fileExists(killed + "-journal"));

  const std::string theirs = killedCopy(dir.file("theirs"));
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(dir.file("theirs").c_str(), 0555), 0);
  std::string cmd = testsupport::shellQuote(std::string(VELKOR_BINARY_DIR) + "/cityctl") + " sql " +
                    testsupport::shellQuote(theirs) + " 'SELECT 1'";
  if (geteuid() == 0) cmd = "setpriv --reuid=65534 --regid=65534 --clear-groups " + cmd;
  int rc = std::system((cmd + " > /dev/null 2> " + testsupport::shellQuote(dir.file("err"))).c_str());
  const std::string err = platform::readFile(dir.file("err")).value_or("");
  ::chmod(dir.file("theirs").c_str(), 0755);
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc << err;
  EXPECT_NE(err.find("holds a change that was cut short (its journal " + theirs + "-journal is beside it)"),
            std::string::npos)
      << err;
  EXPECT_EQ(platform::readFile(theirs), cityBytes);
  EXPECT_EQ(platform::readFile(theirs + "-journal"), journalBytes);
}
