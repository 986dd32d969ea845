#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "citykit/CitySchema.h"
#include "platform/base/Files.h"

namespace {

struct Result {
  int status = -1;
  std::string out, err;
};

Result cityctl(const platform::TempDir& dir, const std::string& args) {
  std::string errFile = dir.file("stderr.txt");
  std::string cmd = std::string(VELKOR_BINARY_DIR) + "/cityctl " + args + " 2>'" + errFile + "'";
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = platform::readFile(errFile).value_or("");
  return r;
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
  Result ok = cityctl(dir, "sql '" + path + "' 'SELECT id_city, name AS n, phonecode FROM map_city ORDER BY n COLLATE RUSSIAN'");
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, "id_city\tn\tphonecode\n7\tОмск\t3812\n8\tТара\tNULL\n");

  Result bad = cityctl(dir, "sql '" + path + "' 'SELECT * FROM nowhere'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("no such table: nowhere"), std::string::npos) << bad.err;

  Result missing = cityctl(dir, "sql '" + dir.file("none.db3") + "' 'SELECT 1'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_FALSE(platform::fileExists(dir.file("none.db3")));
}
