/*
 * Checks Texture2D against a real headless GL target. Each test builds a texture from an Image,
 * raw bytes or a string. It then either checks the padded power-of-two size, the pixel format and
 * the alpha flags, or draws the texture and reads the frame back to see where the texels landed.
 * Source pictures come from solid(), and a testgl::Target must be created and ok() before any
 * texture is made.
 */
#include <gtest/gtest.h>

#include "GLTestSupport.h"
#include "map/Texture2D.h"
#include "platform/base/Log.h"

using platform::Image;
using testgl::PixelNear;

namespace {

// Fills every pixel with the same four bytes and marks the image as straight, not premultiplied;
// hasAlpha is true only when a is not 255.
Image solid(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.pixel(x, y);
      p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
  img.premultiplied = false;
  img.hasAlpha = a != 255;
  return img;
}

}  // namespace

TEST(Texture2D, SidesRoundUpToPowersOfTwoAndTheLimitIsEnforced) {
  testgl::Target t(8, 8);
  ASSERT_TRUE(t.ok());
  // w x h is the source size, made says whether a texture is expected, and pw x ph is its padded
  // size, e.g. 300 x 40 pads to 512 x 64 and 1024 x 3 to 1024 x 4.
  struct Case {
    int w, h;
    bool made;
    unsigned pw, ph;
  } cases[] = {
      {300, 40, true, 512, 64}, {1, 1, true, 1, 1}, {1024, 3, true, 1024, 4}, {1025, 2, false, 0, 0},
      {5, 1025, false, 0, 0},
  };
  for (const Case& c : cases) {
    Image img = solid(c.w, c.h, 10, 20, 30);
    // A fresh capture for each case, so the size warning is looked for in this case's log only.
    platform::LogCapture log;
    auto tex = Texture2D::initWithImage(&img);
    ASSERT_EQ(tex != nullptr, c.made) << c.w << "x" << c.h;
    if (!c.made) {
      EXPECT_TRUE(log.contains("Image is bigger than the supported 1024 x 1024"));
      continue;
    }
    EXPECT_NE(tex->name(), 0u);
    EXPECT_EQ(tex->pixelsWide(), c.pw);
    EXPECT_EQ(tex->pixelsHigh(), c.ph);
    // maxS and maxT are the used fraction of the padded texture: 300/512 = 0.5859 and 40/64 =
    // 0.625 for the first case, 3/4 = 0.75 across for 1024 x 3.
    EXPECT_FLOAT_EQ(tex->maxS(), float(c.w) / c.pw);
    EXPECT_FLOAT_EQ(tex->maxT(), float(c.h) / c.ph);
    EXPECT_FLOAT_EQ(tex->contentSize().width, float(c.w));
    EXPECT_FLOAT_EQ(tex->contentSize().height, float(c.h));
    EXPECT_EQ(tex->pixelFormat(), kTexture2DPixelFormat_RGBA8888);
    EXPECT_FALSE(tex->hasPremultipliedAlpha());  // opaque source
  }
  // A null image and a default-constructed empty image both give no texture.
  EXPECT_EQ(Texture2D::initWithImage(nullptr), nullptr);
  Image empty;
  EXPECT_EQ(Texture2D::initWithImage(&empty), nullptr);
}

TEST(Texture2D, DrawAtPointCentresTheContentAndKeepsTheTopRowOnTop) {
  testgl::Target t(320, 200);
  ASSERT_TRUE(t.ok());
  // Top half green, bottom half blue: the first row must land on the smaller y.
  Image img = solid(300, 40, 0, 200, 0);
  for (int y = 20; y < 40; ++y)
    for (int x = 0; x < 300; ++x) img.pixel(x, y)[1] = 0, img.pixel(x, y)[2] = 200;
  auto tex = Texture2D::initWithImage(&img);
  ASSERT_NE(tex, nullptr);
  t.clear(1, 1, 1);
  // The 300 x 40 picture centred on (100, 100) covers x -50..250 and y 80..120, so each probe
  // below sits about two pixels inside or outside one of those edges.
  tex->drawAtPoint({100, 100});
  Image f = t.read();
  EXPECT_TRUE(PixelNear(f, 0, 82, 0, 200, 0));      // left part (x from -50) and upper half
  EXPECT_TRUE(PixelNear(f, 248, 82, 0, 200, 0));    // right end just inside 250
  EXPECT_TRUE(PixelNear(f, 248, 118, 0, 0, 200));   // lower half
  EXPECT_TRUE(PixelNear(f, 252, 100, 255, 255, 255));
  EXPECT_TRUE(PixelNear(f, 100, 78, 255, 255, 255));
  EXPECT_TRUE(PixelNear(f, 100, 121, 255, 255, 255));

  // Scaled by 0.5: 150 x 20 around the point.
  t.clear(1, 1, 1);
  // At half scale it covers x 85..235 and y 40..60.
  tex->drawAtPoint({160, 50}, 0.5f);
  f = t.read();
  EXPECT_TRUE(PixelNear(f, 87, 42, 0, 200, 0));
  EXPECT_TRUE(PixelNear(f, 83, 50, 255, 255, 255));
  EXPECT_TRUE(PixelNear(f, 160, 58, 0, 0, 200));
  EXPECT_TRUE(PixelNear(f, 160, 61, 255, 255, 255));
}

TEST(Texture2D, DrawInRectStretchesThePicture) {
  testgl::Target t(64, 64);
  ASSERT_TRUE(t.ok());
  // A power-of-two picture: no padding texels to blend with at the edges.
  Image img = solid(4, 8, 200, 0, 0);
  auto tex = Texture2D::initWithImage(&img);
  ASSERT_NE(tex, nullptr);
  t.clear(1, 1, 1);
  // The rect covers x 10..40 and y 20..30, so (41, 25) and (25, 31) fall just outside it.
  tex->drawInRect(platform::MakeRect(10, 20, 30, 10));
  Image f = t.read();
  EXPECT_TRUE(PixelNear(f, 11, 21, 200, 0, 0));
  EXPECT_TRUE(PixelNear(f, 38, 28, 200, 0, 0));
  EXPECT_TRUE(PixelNear(f, 41, 25, 255, 255, 255));
  EXPECT_TRUE(PixelNear(f, 25, 31, 255, 255, 255));
}

TEST(Texture2D, TranslucentPicturesArePremultipliedForTheBlend) {
  testgl::Target t(16, 16);
  ASSERT_TRUE(t.ok());
  Image img = solid(4, 4, 255, 0, 0, 128);
  auto tex = Texture2D::initWithImage(&img);
  ASSERT_NE(tex, nullptr);
  // A source alpha of 128 gives a premultiplied texture, unlike the opaque sources of the first
  // test.
  EXPECT_TRUE(tex->hasPremultipliedAlpha());
  t.clear(1, 1, 1);
  tex->drawInRect(platform::MakeRect(0, 0, 16, 16));
  // (128, 0, 0) + white * (1 - 128/255)
  EXPECT_TRUE(PixelNear(t.read(), 8, 8, 255, 127, 127, 2));
}

TEST(Texture2D, SixteenBitFormatsPackTheChannels) {
  testgl::Target t(16, 16);
  ASSERT_TRUE(t.ok());
  struct Case {
    int format;
    int r, g, b;  // expected after the round trip through the format
  } cases[] = {
      {kTexture2DPixelFormat_RGBA8888, 200, 100, 52},
      {kTexture2DPixelFormat_RGB565, 206, 101, 49},   // 200>>3=25 -> 206, 100>>2=25 -> 101, 52>>3=6 -> 49
      {kTexture2DPixelFormat_RGBA4444, 204, 102, 51},  // 12, 6, 3 -> x17
      {kTexture2DPixelFormat_RGB5A1, 206, 99, 49},    // 25, 12, 6 on five bits
  };
  Image img = solid(4, 4, 200, 100, 52);
  img.hasAlpha = true;  // so the default alpha format applies
  for (const Case& c : cases) {
    Texture2D::setDefaultAlphaPixelFormat(c.format);
    auto tex = Texture2D::initWithImage(&img);
    // The default is put back before the ASSERT below, so a failing case cannot leave the
    // process-wide default changed for later cases or tests.
    Texture2D::setDefaultAlphaPixelFormat(kTexture2DPixelFormat_RGBA8888);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->pixelFormat(), c.format);
    t.clear(0, 0, 0);
    tex->drawInRect(platform::MakeRect(0, 0, 16, 16));
    EXPECT_TRUE(PixelNear(t.read(), 2, 2, c.r, c.g, c.b, 2)) << "format " << c.format;
  }
}

TEST(Texture2D, RawDataMustBeAPowerOfTwoInAKnownFormat) {
  testgl::Target t(4, 4);
  ASSERT_TRUE(t.ok());
  uint8_t texels[16 * 4] = {};
  // A8 at 4 x 4 with a smaller 3 x 3 content size is accepted, while format 7 and a width of 3 are
  // refused; the 64-byte buffer covers 4 x 4 texels at four bytes each.
  EXPECT_NE(Texture2D::initWithData(texels, kTexture2DPixelFormat_A8, 4, 4, {3, 3}), nullptr);
  EXPECT_EQ(Texture2D::initWithData(texels, 7, 4, 4, {4, 4}), nullptr);
  EXPECT_EQ(Texture2D::initWithData(texels, kTexture2DPixelFormat_RGBA8888, 3, 4, {3, 4}), nullptr);
}

TEST(Texture2D, TextTexturesCarryTheGlyphsInAlpha) {
  testgl::Target t(128, 32);
  ASSERT_TRUE(t.ok());
  // A content size of 100 x 24 pads to 128 x 32, checked below.
  auto tex = Texture2D::initWithString("Жук", {100, 24}, platform::TextAlignment::Left, "DejaVu Sans", 18);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->pixelFormat(), kTexture2DPixelFormat_A8);
  EXPECT_EQ(tex->pixelsWide(), 128u);
  EXPECT_EQ(tex->pixelsHigh(), 32u);
  t.clear(1, 1, 1);
  // An A8 texture supplies only alpha, so the glyphs take the current GL colour; that colour stays
  // in effect for later draws, which is why it is set back to white right after.
  glColor4f(0, 0, 0, 1);
  tex->drawInRect(platform::MakeRect(0, 0, 100, 24));
  glColor4f(1, 1, 1, 1);
  Image f = t.read();
  int darkLeft = 0, darkRight = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 128; ++x)
      if (f.pixel(x, y)[0] < 100) (x < 60 ? darkLeft : darkRight)++;
  EXPECT_GT(darkLeft, 40);   // three letters of 18 px leave ink well inside the first 60 columns
  EXPECT_EQ(darkRight, 0);   // nothing past the text
}
