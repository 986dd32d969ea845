#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "MapViewFixture.h"
#include "platform/graphics/Resources.h"

using mapview::ViewTest;
using testgl::PixelNear;

namespace {

constexpr int kBg[3] = {235, 230, 220};

// Compares the mean colour of an image resource drawn centred on (cx, cy) at `scale` with the mean
// of the same picture laid over the background: tells the markers apart whatever they look like.
::testing::AssertionResult ImageDrawnAt(const platform::Image& f, const std::string& name, float cx, float cy,
                                        float scale, double tol = 8) {
  auto img = platform::loadResourceImage(name);
  if (!img) return ::testing::AssertionFailure() << "no resource " << name;
  double want[3] = {0, 0, 0}, got[3] = {0, 0, 0};
  for (int y = 0; y < img->height; ++y)
    for (int x = 0; x < img->width; ++x) {
      const uint8_t* p = img->pixel(x, y);
      for (int c = 0; c < 3; ++c) want[c] += p[c] + kBg[c] * (255 - p[3]) / 255.0;
    }
  const int x0 = int(std::lround(cx - img->width * scale / 2)), x1 = int(std::lround(cx + img->width * scale / 2));
  const int y0 = int(std::lround(cy - img->height * scale / 2)), y1 = int(std::lround(cy + img->height * scale / 2));
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(f.height, y1); ++y)
    for (int x = std::max(0, x0); x < std::min(f.width, x1); ++x, ++n)
      for (int c = 0; c < 3; ++c) got[c] += f.pixel(x, y)[c];
  if (n == 0) return ::testing::AssertionFailure() << name << " is off the frame";
  for (int c = 0; c < 3; ++c) {
    want[c] /= img->width * img->height;
    got[c] /= n;
  }
  for (int c = 0; c < 3; ++c)
    if (std::fabs(want[c] - got[c]) > tol)
      return ::testing::AssertionFailure() << name << " mean (" << got[0] << "," << got[1] << "," << got[2]
                                           << "), expected (" << want[0] << "," << want[1] << "," << want[2] << ")";
  return ::testing::AssertionSuccess();
}

int countDark(const platform::Image& f, int x0, int y0, int x1, int y1, int below = 120) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (f.pixel(x, y)[0] < below && f.pixel(x, y)[1] < below && f.pixel(x, y)[2] < below) ++n;
  return n;
}

}  // namespace

TEST_F(ViewTest, FrameDrawsLabelsAndStopMarkers) {
  view->SetCity(city, db.get(), 5, 160, 240);
  view->SelectedStation = 502;
  render();
  if (const char* dump = std::getenv("VELKOR_DUMP_FRAME")) frame.writePNG(dump);
  // Label "Ленина" centred on (160, 250): dark glyph pixels around it, none far off.
  EXPECT_GT(countDark(frame, 120, 242, 200, 258), 20);
  EXPECT_EQ(countDark(frame, 220, 235, 280, 265), 0);
  // House number "12" on the house.
  EXPECT_GT(countDark(frame, 215, 42, 245, 58), 5);
  // Stops: bus unselected, tram selected, metro unselected; type 4 never drawn. The phone draws
  // markers at half size with their bottom edge on the stop.
  auto probeMarker = [&](const std::string& name, const Texture2D* tex, float x) {
    ASSERT_NE(tex, nullptr) << name;
    EXPECT_TRUE(ImageDrawnAt(frame, name, x, 300 - tex->contentSize().height * 0.25f, 0.5f));
  };
  probeMarker("BusStationUn.png", view->busmark.get(), 60);
  probeMarker("TramStation.png", view->trammarkSelected.get(), 120);
  probeMarker("MetroStationUn.png", view->metromark.get(), 180);
  EXPECT_TRUE(PixelNear(frame, 240, 296, 235, 230, 220, 2));
}

TEST_F(ViewTest, FlagDropsAndGpsPulseGrowsAroundTheirPoints) {
  view->SetCity(city, db.get(), 5, 160, 240);
  render();
  const platform::Image plain = frame;

  // The GPS position is in map units (level 5 has ZoomValue 1); at 0.5 s the pulse is 30 points wide.
  view->GpsLocation = {100, 400};
  view->GpsAnimTime = 0.5f - 1.0f / 30;
  render();
  EXPECT_NEAR(view->GpsAnimTime, 0.5f, 1e-5);
  int x0 = 1000, x1 = -1, y0 = 1000, y1 = -1;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x)
      if (std::memcmp(frame.pixel(x, y), plain.pixel(x, y), 3) != 0)
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  ASSERT_GE(x1, 0) << "nothing drawn";
  ASSERT_TRUE(view->myloc);
  const float extent = std::max(30.0f, view->myloc->contentSize().width * 0.5f);
  EXPECT_NEAR((x0 + x1) / 2.0, 100, 2);
  EXPECT_NEAR((y0 + y1) / 2.0, 400, 2);
  EXPECT_LE(x1 - x0, extent + 2);
  // Past one second the pulse starts again (a still mark's pulse steps every 1/15 s: two frames' time).
  view->GpsAnimTime = 0.99f;
  render();
  render();
  EXPECT_FLOAT_EQ(view->GpsAnimTime, 0.0f);
  view->GpsLocation = {0, 0};

  // The flag falls 200 points in 0.3 s and is drawn at 0.4 of its size above its point.
  view->DrawAnimFlag = true;
  view->_flagPoint = {100, 200};
  view->_flagOffsetY = 200;
  render();
  EXPECT_NEAR(view->_flagOffsetY, 200 - 200 / 30.0 / 0.3, 1e-3);
  for (int i = 0; i < 10; ++i) render();
  EXPECT_FLOAT_EQ(view->_flagOffsetY, 0);
  EXPECT_TRUE(ImageDrawnAt(frame, "flag.png", 100, 200 - 21.5f, 0.4f));
}

