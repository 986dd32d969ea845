#include <gtest/gtest.h>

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

  Result bad = cityctl("sql '" + path + "' 'SELECT * FROM nowhere'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("no such table: nowhere"), std::string::npos) << bad.err;

  Result missing = cityctl("sql '" + dir.file("none.db3") + "' 'SELECT 1'");
  EXPECT_EQ(missing.status, 2);
  EXPECT_FALSE(platform::fileExists(dir.file("none.db3")));
}

// What an update killed halfway leaves: the city file with some pages of the change written, and
// the journal that undoes them beside it.
TEST(CityctlSql, AChangeCutShortIsUndoneAsTheApplicationDoesAndSaidSo) {
  platform::TempDir dir;
  const std::string path = dir.file("c.db3"), killed = dir.file("killed.db3");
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
  ASSERT_GT(platform::fileSize(path + "-journal"), 0);
  ASSERT_TRUE(platform::writeFileAtomic(killed, platform::readFile(path).value_or("")));
  ASSERT_TRUE(platform::writeFileAtomic(killed + "-journal", platform::readFile(path + "-journal").value_or("")));
  ASSERT_TRUE(db->executeSimpleQuery("ROLLBACK"));

  Result r = cityctl("sql '" + killed + "' 'SELECT count(*) AS n FROM db_branch'");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "n\n300\n");
  EXPECT_NE(r.err.find("a change that was cut short was undone"), std::string::npos) << r.err;
  EXPECT_FALSE(platform::fileExists(killed + "-journal"));
}
