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
  view->SetCity(city, 5, 200 + 512, 384);  // pos (200, 0): tiles of columns 0 to 2
  render();
  ASSERT_EQ(frame.width, 1024);
  EXPECT_TRUE(PixelNear(frame, 205 - 200, 25, 200, 180, 150, 2));    // house 101 in tile 0
  EXPECT_TRUE(PixelNear(frame, 1105 - 200, 105, 150, 150, 200, 2));  // house 202 in tile 2
  EXPECT_EQ(view->mSegments.count("2-5"), 1u);
  EXPECT_EQ(view->mSegments.count("6-5"), 1u);  // row 1 of column 2, in sight below
  EXPECT_EQ(view->mSegments.count("3-5"), 0u);  // column 3 starts past the right edge
}
