// The photos page of the directory screen: thumbnails two a row, previews fetched once, the viewer,
// and a picture picked to send, turned upright first.

#include "platform/graphics/Image.h"
#include "ui_phone/SearchViewController.h"

using namespace platform;

namespace {

// Where the pixel (x, y) of the stored picture lands in the upright one (w by h stored).
struct Turn {
  bool swapSides;  // the upright picture is h by w
  int (*x)(int x, int y, int w, int h);
  int (*y)(int x, int y, int w, int h);
};

const Turn kTurns[8] = {
    // up: as stored
    {false, [](int x, int, int, int) { return x; }, [](int, int y, int, int) { return y; }},
    // down: half a turn
    {false, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int h) { return h - 1 - y; }},
    // left: a quarter turn anticlockwise
    {true, [](int, int y, int, int) { return y; }, [](int x, int, int w, int) { return w - 1 - x; }},
    // right: a quarter turn clockwise
    {true, [](int, int y, int, int h) { return h - 1 - y; }, [](int x, int, int, int) { return x; }},
    // up mirrored: left and right swapped
    {false, [](int x, int, int w, int) { return w - 1 - x; }, [](int, int y, int, int) { return y; }},
    // down mirrored: top and bottom swapped
    {false, [](int x, int, int, int) { return x; }, [](int, int y, int, int h) { return h - 1 - y; }},
    // left mirrored: rows become columns, the first row the left column
    {true, [](int, int y, int, int) { return y; }, [](int x, int, int, int) { return x; }},
    // right mirrored: the same about the other diagonal
    {true, [](int, int y, int, int h) { return h - 1 - y; }, [](int x, int, int w, int) { return w - 1 - x; }},
};

}  // namespace

UIImagePtr SearchViewController::RotateImage(const UIImagePtr& image) {
  if (!image) return image;
  const Image& src = image->pixels();
  const int orientation = static_cast<int>(image->imageOrientation());
  if (src.empty() || orientation < 0 || orientation > 7) return image;
  const Turn& t = kTurns[orientation];
  const int w = src.width, h = src.height;
  Image out(t.swapSides ? h : w, t.swapSides ? w : h);
  out.hasAlpha = src.hasAlpha;
  out.premultiplied = src.premultiplied;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = src.pixel(x, y);
      uint8_t* q = out.pixel(t.x(x, y, w, h), t.y(x, y, w, h));
      for (int c = 0; c < 4; ++c) q[c] = p[c];
    }
  }
  return UIImage::imageWithImage(std::move(out), UIImageOrientationUp);
}
