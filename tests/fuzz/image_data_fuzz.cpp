// libFuzzer harness for pictures from outside (firm photos, camera pictures): any bytes given to
// imageWithData must decode or be refused, never crash or allocate beyond the size limit; a picture
// that decodes has the size it says, draws into a canvas, crops, and writes out a PNG that reads back
// the same size. Seeds: tests/fuzz/corpus/image_data_fuzz/ (PNG in colour with alpha, grey, grey with
// alpha, a palette with transparency, 16 bits, interlaced; baseline JPEG in grey, in colour with halved
// chroma and with restart markers; tests/fuzz/make_seeds.py writes them). Run as the README says.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  platform::UIImagePtr image = platform::UIImage::imageWithData(bytes);
  if (!image) return 0;
  const int w = image->pixelWidth(), h = image->pixelHeight();
  if (w <= 0 || h <= 0 || w > platform::Image::kMaxSide || h > platform::Image::kMaxSide) __builtin_trap();
  if (image->pixels().pixels.size() != static_cast<size_t>(w) * h * 4) __builtin_trap();
  platform::Canvas canvas(64, 64);
  image->drawInRect(canvas, platform::CGRectMake(0, 0, 64, 64));
  auto crop = platform::CGImageCreateWithImageInRect(image, platform::CGRectMake(1, 1, w, h));
  if (crop && (crop->pixelWidth() > w || crop->pixelHeight() > h)) __builtin_trap();
  std::string png = platform::UIImagePNGRepresentation(image);
  auto again = platform::UIImage::imageWithData(png);
  if (!again || again->pixelWidth() != w || again->pixelHeight() != h) __builtin_trap();
  return 0;
}
