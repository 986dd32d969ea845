/*
 * Checks platform::Image and platform::Canvas. It covers PNG round trips between straight and
 * premultiplied alpha, decoding of JPEGs built in memory with libjpeg, and refusal of truncated,
 * foreign or oversized input. It also covers writing and loading files in a temp directory, and
 * canvas rectangle fills plus text drawing and measuring. makeJPEG supplies solid-colour JPEGs,
 * and be32/putBe32 read and patch big-endian words so a test can change a PNG header field and
 * recompute its CRC with zlib.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <jpeglib.h>

#include "platform/base/Files.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"

using platform::Image;

namespace {

// Compresses a w x h picture of one RGB colour at quality 95 into memory; the same row buffer is
// written once per scanline until next_scanline reaches image_height.
std::string makeJPEG(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // jpeg_mem_dest allocates out and grows it as data is written; size holds the final length only
  // after jpeg_finish_compress, which is why the string is built after that call and out is freed
  // by hand.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = w;
  c.image_height = h;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // jpeg_set_defaults reads in_color_space, so the four fields above must be set before it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(w * 3);
  for (int x = 0; x < w; ++x) row[x * 3] = r, row[x * 3 + 1] = g, row[x * 3 + 2] = b;
  while (c.next_scanline < c.image_height) {
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&c, &p, 1);
  }
  jpeg_finish_compress(&c);
  std::string s(reinterpret_cast<char*>(out), size);
  jpeg_destroy_compress(&c);
  free(out);
  return s;
}

// Reads four bytes from at as a big-endian unsigned number, the byte order of PNG chunk fields and
// CRCs; each char passes through uint8_t first so bytes above 127 are not sign-extended.
uint32_t be32(const std::string& s, size_t at) {
  return (uint32_t(uint8_t(s[at])) << 24) | (uint32_t(uint8_t(s[at + 1])) << 16) | (uint32_t(uint8_t(s[at + 2])) << 8) |
         uint8_t(s[at + 3]);
}
// Writes v big-endian into the four bytes starting at at; for v = 5000 that is 00 00 13 88.
void putBe32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = char(v >> (24 - 8 * i));
}

}  // namespace

TEST(Image, PngRoundTripKeepsStraightColoursAndDecodesPremultiplied) {
  Image img(3, 2);
  // The pixels are given as straight colour, so encodePNG stores them as they stand.
  img.premultiplied = false;
  const uint8_t px[6][4] = {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0},
                            {10, 20, 30, 255}, {200, 100, 50, 64}, {255, 255, 255, 255}};
  for (int i = 0; i < 6; ++i) std::copy(px[i], px[i] + 4, img.pixel(i % 3, i / 3));
  std::string png = img.encodePNG();
  ASSERT_FALSE(png.empty());
  auto back = Image::decode(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 3);
  EXPECT_EQ(back->height, 2);
  EXPECT_TRUE(back->hasAlpha);
  EXPECT_TRUE(back->premultiplied);
  for (int i = 0; i < 6; ++i) {
    const uint8_t* p = back->pixel(i % 3, i / 3);
    // Decoding yields premultiplied pixels: for {200,100,50,64} the red becomes 200*64/255 ≈ 50.2,
    // within 1 of the stored value, while alpha is kept exactly.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], px[i][c] * px[i][3] / 255.0, 1.0) << i << "/" << c;
    EXPECT_EQ(p[3], px[i][3]);
  }
  // And encoding the premultiplied picture again gives back the straight colours.
  auto again = Image::decode(back->encodePNG());
  ASSERT_TRUE(again);
  // Pixel (1,1) is the fifth entry {200,100,50,64}; after the second round trip its red is again
  // about 50.
  EXPECT_NEAR(again->pixel(1, 1)[0], 200 * 64 / 255.0, 1.0);
}

TEST(Image, JpegDecodesOpaqueRgb) {
  auto img = Image::decode(makeJPEG(17, 9, 40, 120, 200));
  ASSERT_TRUE(img);
  EXPECT_EQ(img->width, 17);
  EXPECT_EQ(img->height, 9);
  EXPECT_FALSE(img->hasAlpha);
  const uint8_t* p = img->pixel(8, 4);
  EXPECT_NEAR(p[0], 40, 4);
  EXPECT_NEAR(p[1], 120, 4);
  EXPECT_NEAR(p[2], 200, 4);
  EXPECT_EQ(p[3], 255);
}

TEST(Image, DamagedTruncatedOrOversizedPicturesAreRefused) {
  Image small(20, 20);
  std::string png = small.encodePNG();
  std::string jpg = makeJPEG(16, 16, 1, 2, 3);
  // A PNG without its closing chunk (12 bytes) still holds every row; anything shorter does not.
  for (size_t n = 0; n + 12 < png.size(); n += 5) EXPECT_FALSE(Image::decode(png.substr(0, n))) << n;
  // Every JPEG prefix, from empty upwards, lacks the end of the data and must be refused.
  for (size_t n = 0; n < jpg.size(); n += 5) EXPECT_FALSE(Image::decode(jpg.substr(0, n))) << n;
  EXPECT_FALSE(Image::decode("GIF89a......"));
  EXPECT_FALSE(Image::decode(""));

  // A PNG that claims 5000 x 20 (header CRC fixed so only the size is wrong).
  std::string big = png;
  // The chunk type sits at offset 12, after the 8-byte signature and the 4-byte length. Width is
  // at 16. The CRC covers the type plus 13 data bytes (17 bytes) and sits at 29.
  ASSERT_EQ(big.substr(12, 4), "IHDR");
  putBe32(big, 16, 5000);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(big.data() + 12), 17);
  putBe32(big, 29, uint32_t(crc));
  EXPECT_FALSE(Image::decode(big));
  EXPECT_EQ(be32(big, 16), 5000u);

  // A JPEG that claims 8000 rows.
  std::string tall = makeJPEG(16, 16, 1, 2, 3);
  size_t sof = tall.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // In the SOF0 segment the height follows the marker (2 bytes), the length (2) and the precision
  // (1), so it sits at offsets 5 and 6; 8000 goes in as 0x1F, 0x40.
  tall[sof + 5] = char(8000 >> 8);
  tall[sof + 6] = char(8000 & 0xFF);
  EXPECT_FALSE(Image::decode(tall));
}

TEST(Image, WritesAndLoadsFiles) {
  platform::TempDir dir;
  Image img(4, 4);
  // Setting every byte to 255 makes each pixel opaque white, so any channel read back after
  // loading should be 255.
  for (auto& b : img.pixels) b = 255;
  ASSERT_TRUE(img.writePNG(dir.file("a.png")));
  auto back = Image::load(dir.file("a.png"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixel(3, 3)[2], 255);
  EXPECT_FALSE(Image::load(dir.file("missing.png")));
}

TEST(Canvas, FillsRectanglesAndDrawsCyrillicText) {
  platform::Canvas c(120, 40);
  c.clear({1, 1, 1, 1});
  c.fillRect(100, 0, 20, 10, {1, 0, 0, 1});
  c.drawText("Улица", 0, 10, 100, 30, platform::Font{"DejaVu Sans", 16, true}, {0, 0, 0, 1});
  Image img = c.toImage();
  // The red rectangle spans x 100..119 and y 0..9, so (110,5) lies inside it.
  EXPECT_EQ(img.pixel(110, 5)[0], 255);
  EXPECT_EQ(img.pixel(110, 5)[1], 0);
  int ink = 0;
  for (int y = 10; y < 40; ++y)
    for (int x = 0; x < 100; ++x) ink += img.pixel(x, y)[0] < 80;
  EXPECT_GT(ink, 60);
  // Row 2 lies above the text box that starts at y 10, so drawing must not darken it.
  for (int x = 0; x < 100; ++x) EXPECT_EQ(img.pixel(x, 2)[0], 255) << "ink above the text box at " << x;
  auto size = platform::Canvas::measureText("Улица", platform::Font{"DejaVu Sans", 16, true});
  EXPECT_GT(size.width, 40);
  EXPECT_LT(size.width, 100);
  EXPECT_GT(size.height, 14);
  // Wrapping makes the text taller.
  auto wrapped = platform::Canvas::measureText("Улица Ленина дом", platform::Font{}, 40);
  EXPECT_GT(wrapped.height, platform::Canvas::measureText("Улица Ленина дом", platform::Font{}).height);
}
