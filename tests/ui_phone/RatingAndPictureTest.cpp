// The rating bar's value and picture for a review's rating, what it draws, and pictures from the
// camera or the album turned upright before they are sent.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/UIImage.h"
#include "ui_phone/ProgressBar.h"
#include "ui_phone/SearchViewController.h"

using namespace platform;

TEST(RatingBarTest, ValueAndPictureFollowTheRating) {
  struct Case {
    double rating;
    float value;
    const char* image;
  } cases[] = {
      {0, 0, "yellow_star_line.png"},           {1, 17 / 85.f, "yellow_star_line.png"},
      {2, 34 / 85.f, "green1_star_line.png"},   {2.5, 41.5f / 85, "green2_star_line.png"},
      {3, 51 / 85.f, "green2_star_line.png"},   {4, 68 / 85.f, "green3_star_line.png"},
      {4.5, 75.5f / 85, "green4_star_line.png"}, {5, 1, "green4_star_line.png"},
      // A service's answer may carry anything: the bar shows the nearer end of 0 to 5.
      {999, 1, "green4_star_line.png"},          {5.5, 1, "green4_star_line.png"},
      {-3, 0, "yellow_star_line.png"},           {1e308, 1, "green4_star_line.png"},
      {std::numeric_limits<double>::infinity(), 1, "green4_star_line.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rating);
    const float v = ProgressBar::ValueForRating(c.rating);
    EXPECT_NEAR(v, c.value, 1e-6);
    EXPECT_STREQ(ProgressBar::ImageForValue(v), c.image);
  }
  EXPECT_EQ(ProgressBar::ValueForRating(std::numeric_limits<double>::quiet_NaN()), 0);
}

namespace {
// How much of each of the five stars the bar shows (alpha at the star's middle row and centre).
std::string starsDrawn(ProgressBar& bar) {
  Canvas canvas(83, 15);
  bar.renderContent(canvas);
  Image img = canvas.toImage();
  std::string out;
  for (int k = 0; k < 5; ++k) out += img.pixel(8 + 17 * k, 8)[3] > 0 ? '*' : '.';
  return out;
}
}  // namespace

TEST(RatingBarTest, DrawsTheLeftPartOfTheStarsAtHalfTheirPictureSize) {
  if (resourceDirectory().empty()) setResourceDirectory(VELKOR_RESOURCE_DIR);
  UIImage::clearNamedCache();
  ProgressBar bar("yellow_star_line.png", CGRectMake(0, 0, 83, 15));
  ASSERT_TRUE(UIImage::imageNamed("yellow_star_line.png")) << "the generated pictures";
  struct Case {
    float value;
    const char* stars;
    float stored;
  } cases[] = {
      {0, ".....", 0},       {17 / 85.f, "*....", 17 / 85.f}, {0.6f, "***..", 0.6f},
      {1, "*****", 1},       {7.5f, "*****", 1},              {-2, ".....", 0},
      {std::numeric_limits<float>::quiet_NaN(), ".....", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    bar.SetValue(c.value);
    EXPECT_EQ(starsDrawn(bar), c.stars);
    EXPECT_FLOAT_EQ(bar.Value, c.stored) << "kept as drawn";
  }
  bar.SetValue(1);
  bar.setHidden(true);
  EXPECT_EQ(starsDrawn(bar), ".....");
  bar.setHidden(false);
  bar.SetImage("no_such_picture.png");
  EXPECT_EQ(starsDrawn(bar), ".....") << "a missing picture draws nothing";
}

TEST(RotateImageTest, EveryOrientationComesOutUpright) {
  // A 2 x 3 picture with four different corners: red, green on top, blue, white below.
  enum C { R, G, B, W };
  const uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
  Image stored(2, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      uint8_t* p = stored.pixel(x, y);
      p[0] = 40, p[1] = 40, p[2] = 40, p[3] = 255;
    }
  auto put = [&](int x, int y, C c) { std::copy(colours[c], colours[c] + 4, stored.pixel(x, y)); };
  put(0, 0, R), put(1, 0, G), put(0, 2, B), put(1, 2, W);

  // What a viewer shows for each orientation: its size and its corners (top left, top right,
  // bottom left, bottom right).
  struct Case {
    UIImageOrientation orientation;
    int w, h;
    C tl, tr, bl, br;
  } cases[] = {
      {UIImageOrientationUp, 2, 3, R, G, B, W},
      {UIImageOrientationDown, 2, 3, W, B, G, R},
      {UIImageOrientationLeft, 3, 2, G, W, R, B},           // stored turned a quarter clockwise
      {UIImageOrientationRight, 3, 2, B, R, W, G},          // the camera held upright
      {UIImageOrientationUpMirrored, 2, 3, G, R, W, B},
      {UIImageOrientationDownMirrored, 2, 3, B, W, R, G},
      {UIImageOrientationLeftMirrored, 3, 2, R, B, G, W},   // the first stored row is the left column
      {UIImageOrientationRightMirrored, 3, 2, W, G, B, R},  // the first stored row is the right column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.orientation));
    UIImagePtr upright = SearchViewController::RotateImage(UIImage::imageWithImage(stored, c.orientation));
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->imageOrientation(), UIImageOrientationUp);
    ASSERT_EQ(upright->pixelWidth(), c.w);
    ASSERT_EQ(upright->pixelHeight(), c.h);
    const Image& p = upright->pixels();
    auto is = [&](int x, int y, C c) { return std::equal(colours[c], colours[c] + 4, p.pixel(x, y)); };
    EXPECT_TRUE(is(0, 0, c.tl));
    EXPECT_TRUE(is(c.w - 1, 0, c.tr));
    EXPECT_TRUE(is(0, c.h - 1, c.bl));
    EXPECT_TRUE(is(c.w - 1, c.h - 1, c.br));
    // The PNG sent carries the upright picture as it is.
    auto decoded = Image::decode(UIImagePNGRepresentation(upright));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, c.w);
  }
  EXPECT_FALSE(SearchViewController::RotateImage(nullptr));
}
