// cityctl tiles over a small city file with one broken house record and one broken street.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "citykit/CitySchema.h"
#include "citykit/MapBlobEncoder.h"
#include "platform/base/Files.h"
#include "support/RunTool.h"

using namespace citykit;

namespace {

using Result = testsupport::ToolRun;

Result cityctlTiles(const std::string& path) { return testsupport::runTool("cityctl", "tiles '" + path + "'"); }

// The numbers of the line that starts with `name`.
std::vector<int> line(const std::string& out, const std::string& name) {
  std::istringstream in(out);
  std::string l;
  while (std::getline(in, l)) {
    std::istringstream words(l);
    std::string first;
    words >> first;
    if (first != name) continue;
    std::vector<int> v;
    int x;
    while (words >> x) v.push_back(x);
    return v;
  }
  return {};
}

}  // namespace

TEST(CityctlTiles, CountsPerLevelAndInAllWithTheBrokenRecords) {
  platform::TempDir dir;
  std::string path = dir.file("c.db3");
  {
    auto db = createCityDatabase(path);
    ASSERT_TRUE(db);
    // The second house reads five polygon entries starting at offset 1, past the three indices
    // given. It is the broken record counted as dropped once in each tile that holds this houses
    // blob.
    TileHouses houses{.verts = {Vec2{0, 0}, Vec2{9, 0}, Vec2{0, 9}}, .indices = {0, 1, 2},
                      .houses = {{.polyOffset = 0, .polyCount = 3, .hasId = true, .id = 4, .text = "12", .cx = 3, .cy = 3},
                                 {.polyOffset = 1, .polyCount = 5, .hasId = true, .id = 5}}};
    TileRoads stops{.stops = {{.type = 0, .guid = 1, .x = 5, .y = 5}}};
    TileStatic labels{.labels = {{.x = 1, .y = 1, .text = "Ленина"}}};
    // Level 3 gets two tiles and level 4 gets one; the same houses blob is used at both levels.
    // The level-3 letters value of 8 is the 6 characters of "Ленина" plus the 2 of the house text
    // "12". Level 4 has only "12", giving 1 label and 2 letters, so letters count characters, not
    // UTF-8 bytes.
    ASSERT_TRUE(db->executeQuery("INSERT INTO MapTiles VALUES (3, 0, ?1, ?2, ?3), (3, 1, NULL, NULL, ?3), (4, 0, ?1, NULL, NULL)",
                                 {Value(encodeTileHouses(houses)), Value(encodeTileStatic(labels)), Value(encodeTileRoads(stops))}));
    // Street 2's blob, X'0100', is the broken street, counted as "dropped 1" out of 2.
    ASSERT_TRUE(db->executeQuery("INSERT INTO RoadInfo VALUES (1, 0, ?1), (2, 0, X'0100')",
                                 {Value(encodeStreetLines({.verts = {Vec2{0, 0}, Vec2{1, 1}}, .indices = {0, 1}}))}));
  }
  Result r = cityctlTiles(path);
  ASSERT_EQ(r.status, 0) << r.out;
  // level tiles houses roads stops labels layers letters dropped
  EXPECT_EQ(line(r.out, "3"), (std::vector<int>{2, 1, 0, 2, 2, 0, 8, 1}));
  EXPECT_EQ(line(r.out, "4"), (std::vector<int>{1, 1, 0, 0, 1, 0, 2, 1}));
  EXPECT_EQ(line(r.out, "all"), (std::vector<int>{3, 2, 0, 2, 3, 0, 10, 2}));
  EXPECT_NE(r.out.find("streets 2, dropped 1"), std::string::npos) << r.out;

  // A file that does not exist is a wrong argument, status 2.
  EXPECT_EQ(cityctlTiles(dir.file("missing.db3")).status, 2);
}
