#include <gtest/gtest.h>

#include <string>

#include "MapViewFixture.h"
#include "support/RunTool.h"

using mapview::ViewTest;
using testgl::PixelNear;

namespace {

int cityctl(const std::string& args, std::string* out) {
  testsupport::ToolRun r = testsupport::runTool("cityctl", args);
  *out += r.out;
  return r.status;
}

}  // namespace

TEST_F(ViewTest, MapshotWritesTheFrameOfTheAskedLevelAndPlace) {
  platform::TempDir out;
  std::string text;
  ASSERT_EQ(cityctl("mapshot '" + path + "' --zoom 5 --x 160 --y 240 --out '" + out.file("p.png") + "'", &text), 0);
  EXPECT_NE(text.find("level 5"), std::string::npos) << text;
  auto png = platform::Image::load(out.file("p.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 320);
  EXPECT_EQ(png->height, 480);
  EXPECT_TRUE(PixelNear(*png, 50, 50, 120, 180, 100, 2));    // the park
  EXPECT_TRUE(PixelNear(*png, 205, 25, 200, 180, 150, 2));   // the house

  // Tablet size, first level by default, centred.
  text.clear();
  ASSERT_EQ(cityctl("mapshot '" + path + "' --tablet --out '" + out.file("t.png") + "'", &text), 0);
  EXPECT_NE(text.find("level 3"), std::string::npos) << text;
  png = platform::Image::load(out.file("t.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 1024);
  EXPECT_EQ(png->height, 768);

  text.clear();
  EXPECT_EQ(cityctl("mapshot '" + path + "' --x 5 --out '" + out.file("x.png") + "'", &text), 2);
  EXPECT_EQ(cityctl("mapshot '" + path + "' --zoom five --out '" + out.file("x.png") + "'", &text), 2);
  EXPECT_EQ(cityctl("mapshot '" + out.file("none.db3") + "' --out '" + out.file("x.png") + "'", &text), 2);
  EXPECT_FALSE(platform::fileExists(out.file("x.png")));
  EXPECT_FALSE(platform::fileExists(out.file("none.db3")));
}

TEST_F(ViewTest, TabletFramesDrawNineTilesAroundThePosition) {
  open(kDeviceTablet);
  view->SetCity(city, db.get(), 5, 200 + 512, 384);  // pos (200, 0): tiles of columns 0 to 2
  render();
  ASSERT_EQ(frame.width, 1024);
  EXPECT_TRUE(PixelNear(frame, 205 - 200, 25, 200, 180, 150, 2));    // house 101 in tile 0
  EXPECT_TRUE(PixelNear(frame, 1105 - 200, 105, 150, 150, 200, 2));  // house 202 in tile 2
  EXPECT_EQ(view->mSegments.count("2-5"), 1u);
  EXPECT_EQ(view->mSegments.count("6-5"), 1u);  // row 1 of column 2, in sight below
  EXPECT_EQ(view->mSegments.count("3-5"), 0u);  // column 3 starts past the right edge
}

namespace {

// A tap in the middle of the phone view centred on a map point of level 8 (one level unit a metre),
// far enough from the city's edges that the view is not pushed aside.
TEST(MapshotTap, NamesTheHouseStopOrStreetUnderThePoint) {
  platform::TempDir dir;
  const std::string db = dir.file("town.db3");
  ASSERT_EQ(testsupport::runTool("citygen", "synth --scale 1 --seed 7 '" + db + "'").status, 0);
  SQDB city;
  ASSERT_TRUE(city.openPath(db));
  const char* inside = "x BETWEEN 200 AND 1380 AND y BETWEEN 250 AND 1040";
  auto house = city.resultsOfQueryArray(std::string("SELECT h.id, h.x, h.y FROM HouseInfo h WHERE h.id NOT IN "
                                                    "(SELECT id FROM RoadInfo) AND ") + inside + " ORDER BY h.id LIMIT 1");
  auto stop = city.resultsOfQueryArray(std::string("SELECT id, name, x, y FROM dv_stops WHERE type = 29 AND ") + inside +
                                       " ORDER BY id LIMIT 1");
  // A street's middle with no stop within 16 m.
  auto street = city.resultsOfQueryArray(
      std::string("SELECT r.id, r.goid, h.x, h.y FROM RoadInfo r JOIN HouseInfo h ON h.id = r.id WHERE ") + inside +
      " AND NOT EXISTS (SELECT 1 FROM dv_stops s WHERE abs(s.x - h.x) <= 16 AND abs(s.y - h.y) <= 16) ORDER BY r.id "
      "LIMIT 1");
  ASSERT_EQ(house.size(), 1u);
  ASSERT_EQ(stop.size(), 1u);
  ASSERT_EQ(street.size(), 1u);
  struct Row {
    double x, y;
    std::string expect;  // the start of the printed line
  } rows[] = {
      {house[0][1].asDouble(), house[0][2].asDouble(), "house " + house[0][0].asText() + " "},
      {stop[0][2].asDouble(), stop[0][3].asDouble(), "stop " + stop[0][0].asText() + " " + stop[0][1].asText() + "\n"},
      {street[0][2].asDouble(), street[0][3].asDouble(),
       "street " + street[0][0].asText() + " " + street[0][1].asText() + " "},
  };
  for (const Row& r : rows) {
    std::string text;
    const std::string args = "mapshot '" + db + "' --zoom 8 --x " + std::to_string(r.x) + " --y " + std::to_string(r.y) +
                             " --tap 160 240 --out '" + dir.file("tap.png") + "'";
    ASSERT_EQ(cityctl(args, &text), 0) << text;
    EXPECT_EQ(text.rfind(r.expect, 0), 0u) << text;
    EXPECT_TRUE(platform::fileExists(dir.file("tap.png")));
  }
  // A tap where there is nothing to find says so.
  std::string text;
  ASSERT_EQ(cityctl("mapshot '" + db + "' --zoom 8 --x 200 --y 250 --tap 1 1 --out '" + dir.file("tap.png") + "'", &text),
            0);
  EXPECT_EQ(text.rfind("nothing\n", 0), 0u) << text;
  // A point off the view is refused before anything is drawn.
  EXPECT_EQ(cityctl("mapshot '" + db + "' --tap 320 10 --out '" + dir.file("off.png") + "'", &text), 2);
  EXPECT_FALSE(platform::fileExists(dir.file("off.png")));
}

}  // namespace
