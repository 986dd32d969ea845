// The picture harness's seeds (tests/fuzz/make_seeds.py): each decodes to the picture it was made
// from, so the fuzzer starts inside the PNG and JPEG decoders with every kind of picture they read.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <set>

#include "platform/base/Files.h"
#include "platform/graphics/Image.h"

namespace {

using platform::Image;

Image seed(const std::string& name) {
  auto bytes = platform::readFile(VELKOR_SOURCE_DIR "/tests/fuzz/corpus/image_data_fuzz/" + name);
  EXPECT_TRUE(bytes) << name;
  auto image = Image::decode(bytes.value_or(""));
  EXPECT_TRUE(image) << name;
  return image.value_or(Image());
}

void expectPixel(const Image& image, int x, int y, std::array<int, 4> rgba, int tolerance) {
  SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
  ASSERT_FALSE(image.empty());
  const uint8_t* p = image.pixel(x, y);
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(p[c], rgba[c], tolerance) << "channel " << c;
}

TEST(ImageFuzzSeeds, EachDecodesToThePictureItWasMadeFrom) {
  std::set<std::string> covered;
  auto take = [&](const char* name, int w, int h) {
    covered.insert(name);
    Image image = seed(name);
    EXPECT_EQ(image.width, w) << name;
    EXPECT_EQ(image.height, h) << name;
    return image;
  };
  take("rgba-3x2.png", 3, 2);
  // PNG: grey, grey with alpha, a palette with transparency (premultiplied), 16 bits, interlaced.
  expectPixel(take("grey-4x4.png", 4, 4), 3, 1, {190, 190, 190, 255}, 0);
  expectPixel(take("grey-alpha-2x2.png", 2, 2), 1, 1, {179, 179, 179, 228}, 1);
  Image palette = take("palette-transparent-4x4.png", 4, 4);
  expectPixel(palette, 0, 0, {255, 0, 0, 255}, 0);
  expectPixel(palette, 1, 0, {0, 128, 0, 128}, 1);
  expectPixel(palette, 2, 0, {0, 0, 0, 0}, 0);
  Image deep = take("rgb16-4x4.png", 4, 4);
  EXPECT_EQ(deep.bitsPerComponent, 16);
  expectPixel(deep, 0, 0, {0, 0, 255, 255}, 0);
  // Red grows to the right and green downwards.
  for (int y = 0; y < deep.height; ++y)
    for (int x = 0; x < deep.width; ++x) {
      if (x) {
        EXPECT_GT(deep.pixel(x, y)[0], deep.pixel(x - 1, y)[0]) << x << "," << y;
      }
      if (y) {
        EXPECT_GT(deep.pixel(x, y)[1], deep.pixel(x, y - 1)[1]) << x << "," << y;
      }
    }
  // Every pass of the interlacing in its place.
  Image interlaced = take("rgb-interlaced-4x4.png", 4, 4);
  for (int y = 0; y < interlaced.height; ++y)
    for (int x = 0; x < interlaced.width; ++x) expectPixel(interlaced, x, y, {x * 60, y * 60, 200, 255}, 0);
  // 16 bits interlaced, every pixel of every pass in its place, in each form. Without colour
  // information the samples show as they stand, as dark as any viewer shows them; with a gAMA of 1
  // they are linear light and come out brighter. The samples are make_seeds.py's deep_* functions.
  struct DeepForm {
    const char* name;
    bool colour, alpha, linear;
  };
  const DeepForm deepForms[] = {
      {"grey16-interlaced-8x8.png", false, false, false},
      {"grey16-interlaced-linear-8x8.png", false, false, true},
      {"grey-alpha16-interlaced-8x8.png", false, true, false},
      {"grey-alpha16-interlaced-linear-8x8.png", false, true, true},
      {"rgb16-interlaced-8x8.png", true, false, false},
      {"rgb16-interlaced-linear-8x8.png", true, false, true},
      {"rgba16-interlaced-8x8.png", true, true, false},
      {"rgba16-interlaced-linear-8x8.png", true, true, true},
  };
  for (const DeepForm& form : deepForms) {
    SCOPED_TRACE(form.name);
    Image image = take(form.name, 8, 8);
    EXPECT_EQ(image.bitsPerComponent, 16);
    EXPECT_EQ(image.hasAlpha, form.alpha);
    for (int y = 0; y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) {
        const int alpha = form.alpha ? static_cast<int>(std::lround((65535 - (x * 8 + y) * 900) / 257.0)) : 255;
        auto shown = [&](int sample) {
          const double f = sample / 65535.0;
          const int straight = static_cast<int>(std::lround(255 * (form.linear ? std::pow(f, 1 / 2.2) : f)));
          return (straight * alpha + 127) / 255;
        };
        const int grey = shown(x * 7000 + y * 900 + 123);
        expectPixel(image, x, y,
                    form.colour ? std::array<int, 4>{shown(x * 8000 + y * 500 + 77), shown(y * 8000 + x * 500 + 201),
                                                     shown(65535 - (x + y) * 3000), alpha}
                                : std::array<int, 4>{grey, grey, grey, alpha},
                    1);
      }
  }
  // Baseline JPEG: grey, colour with halved chroma, colour with a restart after every block.
  expectPixel(take("grey-8x8.jpg", 8, 8), 4, 4, {96, 96, 96, 255}, 6);
  for (const char* colour : {"colour-420-16x16.jpg", "colour-restarts-16x16.jpg"}) {
    SCOPED_TRACE(colour);
    Image image = take(colour, 16, 16);
    // Left half blue-ish, right half green-ish, the red difference growing downwards.
    expectPixel(image, 2, 12, {162, 97, 199, 255}, 16);
    expectPixel(image, 12, 2, {158, 247, 137, 255}, 16);
  }
  for (const auto& e : std::filesystem::directory_iterator(VELKOR_SOURCE_DIR "/tests/fuzz/corpus/image_data_fuzz"))
    EXPECT_TRUE(covered.count(e.path().filename().string())) << e.path() << " has no check here";
}

}  // namespace
