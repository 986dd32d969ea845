#pragma once
// A decoded bitmap: 8-bit RGBA rows, top row first. Decoders premultiply the colour by alpha, which
// is what the GL blend (one, one minus source alpha) and the texture code expect.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Image {
 public:
  // Pictures from outside (camera replies, photos) are refused beyond this many pixels per side,
  // before any pixel buffer is allocated.
  static constexpr int kMaxSide = 4096;

  Image() = default;
  // A cleared (transparent black) picture of w x h.
  Image(int w, int h);

  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes, R G B A
  bool hasAlpha = true;         // the source carried an alpha channel
  bool premultiplied = true;    // colours are multiplied by alpha
  int bitsPerComponent = 8;     // of the source (a 16-bit PNG reports 16, a 1-bit grey 1)

  bool empty() const { return width <= 0 || height <= 0; }
  uint8_t* pixel(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
  const uint8_t* pixel(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }

  // PNG or JPEG, told apart by their first bytes. Nothing on a damaged or oversized picture.
  static std::optional<Image> decode(std::string_view bytes);
  static std::optional<Image> load(const std::string& path);

  // PNG of the picture with straight (not premultiplied) alpha; empty on failure.
  std::string encodePNG() const;
  bool writePNG(const std::string& path) const;

  // In-place conversions between straight and premultiplied colour.
  void premultiply();
  void unpremultiply();
};

}  // namespace platform
