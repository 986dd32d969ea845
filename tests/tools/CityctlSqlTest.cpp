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
