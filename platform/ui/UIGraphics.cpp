/*
 * Keeps a process-wide stack of canvases for off-screen drawing. Beginning a context pushes a
 * canvas, the current context is the top one, taking the image copies its pixels, and ending pops
 * it. Each begin must be paired with an end, and an end with nothing open does nothing. Cropping
 * works on an image's own pixels and needs no context.
 */
#include "platform/ui/UIGraphics.h"

#include <cmath>
#include <memory>
#include <vector>

namespace platform {

namespace {
std::vector<std::unique_ptr<Canvas>>& stack() {
  static std::vector<std::unique_ptr<Canvas>> s;
  return s;
}
}  // namespace

void UIGraphicsBeginImageContext(CGSize size) {
  // Fractional sizes round up: 10.2 x 3.0 gives an 11 x 3 canvas.
  stack().push_back(std::make_unique<Canvas>(static_cast<int>(std::ceil(size.width)),
                                             static_cast<int>(std::ceil(size.height))));
}

Canvas* UIGraphicsGetCurrentContext() { return stack().empty() ? nullptr : stack().back().get(); }

UIImagePtr UIGraphicsGetImageFromCurrentImageContext() {
  Canvas* c = UIGraphicsGetCurrentContext();
  if (!c) return nullptr;
  return UIImage::imageWithImage(c->toImage());
}

void UIGraphicsEndImageContext() {
  // Popping destroys the canvas, so a pointer to it from UIGraphicsGetCurrentContext must not be
  // used after this.
  if (!stack().empty()) stack().pop_back();
}

UIImagePtr CGImageCreateWithImageInRect(const UIImagePtr& image, const CGRect& rect) {
  if (!image) return nullptr;
  const Image& src = image->pixels();
  // The origin is floored and the size rounded before clipping to the picture. A rect at (-2.5,
  // 1.7) sized 10.4 x 5.6 becomes (-3, 1, 10, 6), and against an 8 x 4 picture it is cut to (0, 1,
  // 7, 3).
  CGRect cut = CGRectIntersection(CGRectMake(0, 0, static_cast<float>(src.width), static_cast<float>(src.height)),
                                  CGRectMake(std::floor(rect.origin.x), std::floor(rect.origin.y),
                                             std::round(rect.size.width), std::round(rect.size.height)));
  int x0 = static_cast<int>(cut.origin.x), y0 = static_cast<int>(cut.origin.y);
  int w = static_cast<int>(cut.size.width), h = static_cast<int>(cut.size.height);
  if (w <= 0 || h <= 0) return nullptr;
  Image out(w, h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* from = src.pixel(x0, y0 + y);
    // Copies whole rows of 4 bytes a pixel, starting at the cut's left column.
    std::copy(from, from + static_cast<size_t>(w) * 4, out.pixel(0, y));
  }
  out.hasAlpha = src.hasAlpha;
  out.premultiplied = src.premultiplied;
  // The alpha flags and orientation are carried over so the crop draws like its source.
  return UIImage::imageWithImage(std::move(out), image->imageOrientation());
}

}  // namespace platform
