#include <gtest/gtest.h>

#include <cmath>

#include "platform/base/Files.h"
#include "platform/graphics/Resources.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"

using namespace platform;

namespace {

// A 3 x 2 picture whose every pixel differs: red grows to the right, green downwards.
Image asymmetric() {
  Image img(3, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      uint8_t* p = img.pixel(x, y);
      p[0] = static_cast<uint8_t>(40 + 100 * x), p[1] = static_cast<uint8_t>(30 + 200 * y), p[2] = 7, p[3] = 255;
    }
  return img;
}

TEST(UIImageTest, DamagedTruncatedAndOversizedPicturesAreRefusedWithoutACrash) {
  std::string png = asymmetric().encodePNG();
  ASSERT_FALSE(png.empty());
  auto whole = UIImage::imageWithData(png);
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->size().width, 3);
  // Every cut short of the whole file is refused (the end chunk is where a PNG ends).
  for (size_t n = 0; n + 12 < png.size(); ++n) EXPECT_FALSE(UIImage::imageWithData(png.substr(0, n))) << n;
  // A header claiming a side above the limit is refused before any pixel buffer is made.
  std::string huge = png;
  uint32_t side = Image::kMaxSide + 1;
  for (int i = 0; i < 4; ++i) huge[16 + i] = static_cast<char>(side >> (24 - 8 * i));
  EXPECT_FALSE(UIImage::imageWithData(huge));
  EXPECT_FALSE(UIImage::imageWithData("not a picture"));
  EXPECT_FALSE(UIImage::imageWithData(""));
  // And what decodes writes out again the same.
  auto back = UIImage::imageWithData(UIImagePNGRepresentation(whole));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels().pixels, whole->pixels().pixels);
}

TEST(UIImageTest, AMissingNamedPictureIsNullAndDrawsNothing) {
  TempDir dir;
  std::string saved = resourceDirectory();
  setResourceDirectory(dir.path());
  UIImage::clearNamedCache();
  ASSERT_TRUE(asymmetric().writePNG(dir.file("here.png")));
  EXPECT_TRUE(UIImage::imageNamed("here.png"));
  EXPECT_FALSE(UIImage::imageNamed("gone.png"));
  EXPECT_FALSE(UIImage::imageNamed("../here.png"));
  EXPECT_TRUE(UIImagePNGRepresentation(nullptr).empty());
  setResourceDirectory(saved);
  UIImage::clearNamedCache();
}

TEST(UIImageTest, ImageContextTurnsClipsAndCrops) {
  auto src = UIImage::imageWithImage(asymmetric());
  // A quarter turn to the right: the 3 x 2 picture becomes 2 x 3, its top-left pixel at the top right.
  UIGraphicsBeginImageContext(CGSizeMake(2, 3));
  Canvas* c = UIGraphicsGetCurrentContext();
  ASSERT_NE(c, nullptr);
  c->translate(2, 0);
  c->rotate(M_PI / 2);
  src->drawInRect(*c, CGRectMake(0, 0, 3, 2));
  auto turned = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  EXPECT_EQ(UIGraphicsGetCurrentContext(), nullptr);
  ASSERT_TRUE(turned);
  ASSERT_EQ(turned->pixelWidth(), 2);
  ASSERT_EQ(turned->pixelHeight(), 3);
  const Image& t = turned->pixels();
  EXPECT_EQ(t.pixel(1, 0)[0], 40);   // source (0, 0)
  EXPECT_EQ(t.pixel(1, 0)[1], 30);
  EXPECT_EQ(t.pixel(0, 2)[0], 240);  // source (2, 1)
  EXPECT_EQ(t.pixel(0, 2)[1], 230);
  // Crop: a rectangle reaching past the edge is cut to the picture; one wholly outside is nothing.
  auto crop = CGImageCreateWithImageInRect(src, CGRectMake(1, 1, 5, 5));
  ASSERT_TRUE(crop);
  EXPECT_EQ(crop->pixelWidth(), 2);
  EXPECT_EQ(crop->pixelHeight(), 1);
  EXPECT_EQ(crop->pixels().pixel(0, 0)[0], 140);
  EXPECT_FALSE(CGImageCreateWithImageInRect(src, CGRectMake(3, 0, 1, 1)));
  // A clip keeps drawing inside it.
  UIGraphicsBeginImageContext(CGSizeMake(3, 2));
  c = UIGraphicsGetCurrentContext();
  c->clipRect(0, 0, 1, 2);
  src->drawInRect(*c, CGRectMake(0, 0, 3, 2));
  auto clipped = UIGraphicsGetImageFromCurrentImageContext();
  UIGraphicsEndImageContext();
  EXPECT_EQ(clipped->pixels().pixel(0, 0)[3], 255);
  EXPECT_EQ(clipped->pixels().pixel(2, 0)[3], 0);
}

}  // namespace
