// The images and the glyph table the build draws into build/resources.
#include <gtest/gtest.h>

#include "map/FontGlyphs.h"
#include "platform/base/Files.h"
#include "platform/graphics/Image.h"

namespace {
std::string resource(const std::string& name) { return platform::joinPath(VELKOR_BINARY_DIR "/resources", name); }
}  // namespace

TEST(Resources, EveryImageTheMapAndTheScreensLoadIsDrawn) {
  const char* names[] = {
      // map markers, flag, cameras, location, path markers, GPS buttons
      "flagcamera", "CameraIcon", "CameraIconSelected", "flag", "BusStationUn", "BusStation", "busiconun", "busicon", "TramStationUn",
      "TramStation", "tramiconun", "tramicon", "MetroStationUn", "MetroStation", "metroiconun", "metroicon", "pam",
      "pamicon", "location", "GpsOuter", "BusFirst", "BusStart", "EndPoint", "FirstPeshehod", "WalkStart",
      "StartPoint", "MetroStart", "FirstMetro", "Gps", "GpsPressed", "gpsHD", "GpsPressedHD",
      // screens
      "BarBack", "NavigationBar", "InfoBack1", "InfoBack2", "InfoBack3", "CheckIcon", "citygray", "cityred", "city",
      "member", "SlideLeft", "SlideRight", "plus", "minus", "yellow_star", "yellow_star_line", "grey_star",
      "grey_star_line", "green1_star", "green1_star_line", "green2_star", "green2_star_line", "green3_star",
      "green3_star_line", "green4_star", "green4_star_line", "SegmentSearchHD", "SegmentBusstopHD",
      "SegmentRouteHD", "SegmentWTWR", "SegmentStopHD", "SegmentRoute2HD", "SegmentBusHD", "SegmentCarHD",
      "SegmentStop", "SegmentRoute", "SegmentBus", "SegmentCar"};
  for (const char* n : names) {
    auto img = platform::Image::load(resource(std::string(n) + ".png"));
    ASSERT_TRUE(img) << n;
    EXPECT_LE(img->width, 1024) << n;
    EXPECT_LE(img->height, 1024) << n;
    bool ink = false;
    for (size_t i = 3; i < img->pixels.size() && !ink; i += 4) ink = img->pixels[i] > 64;
    EXPECT_TRUE(ink) << n << " is blank";
  }
  // Camera icons are mapped with texture coordinates 0..1, so they must fill a power-of-two texture.
  for (const char* n : {"flagcamera", "CameraIcon"}) {
    auto img = platform::Image::load(resource(std::string(n) + ".png"));
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width & (img->width - 1), 0) << n;
    EXPECT_EQ(img->height & (img->height - 1), 0) << n;
  }
}

TEST(Resources, GlyphTableMatchesItsImage) {
  auto img = platform::Image::load(resource("Font.png"));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 512);  // the label builder divides by 512 and 256
  EXPECT_EQ(img->height, 256);
  FontGlyphs g;
  ASSERT_TRUE(g.LoadFile(resource("Font.txt")));
  EXPECT_EQ(g.size(), 240u);
  EXPECT_FLOAT_EQ(g.BaseSize(), 24);
  // Every letter a label uses has a cell inside the image with dark ink in it.
  for (int code : {int('A'), int('z'), int('5'), 0x416 /* Ж */, 0x44F /* я */, 0x401 /* Ё */}) {
    FontRect r = g.GlyphRect(code);
    ASSERT_GT(r.width, 0) << code;
    ASSERT_LE(r.x + r.width, 512) << code;
    ASSERT_LE(r.y + r.height, 256) << code;
    EXPECT_FLOAT_EQ(r.height, 24) << code;
    int dark = 0;
    for (int y = int(r.y); y < int(r.y + r.height); ++y)
      for (int x = int(r.x); x < int(r.x + r.width); ++x) {
        const uint8_t* p = img->pixel(x, y);
        dark += p[3] > 200 && p[0] < 60;
      }
    EXPECT_GT(dark, 10) << code;
  }
  EXPECT_GT(g.GlyphRect(' ').width, 0);
  EXPECT_EQ(g.GlyphRect(0x80).width, 0);  // control codes take no room
}

// The rating bar crops a star line to its value and draws it at half size (83 x 15 points).
TEST(Resources, StarLinesAreDrawnAtTwiceTheSizeTheyAreShownAt) {
  for (const char* n : {"yellow_star_line", "grey_star_line", "green1_star_line", "green2_star_line",
                        "green3_star_line", "green4_star_line"}) {
    auto img = platform::Image::load(resource(std::string(n) + ".png"));
    ASSERT_TRUE(img) << n;
    EXPECT_EQ(img->width, 166) << n;
    EXPECT_EQ(img->height, 30) << n;
  }
}
