/*
 * Makes shared pictures from named resources, raw bytes or pixel buffers, and keeps named
 * resources in a process-wide map until it is cleared. Each factory returns null rather than an
 * empty picture, so callers test a single condition. The size is given in points, with sides
 * swapped for quarter-turn orientations, while drawing and PNG encoding use the stored pixels as
 * they are.
 */
#include "platform/ui/UIImage.h"

#include <map>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Resources.h"

namespace platform {

namespace {
std::map<std::string, UIImagePtr>& namedCache() {
  static std::map<std::string, UIImagePtr> cache;
  return cache;
}
}  // namespace

UIImagePtr UIImage::imageNamed(const std::string& name) {
  auto& cache = namedCache();
  auto it = cache.find(name);
  // A cached null is returned too, so a missing resource is looked up only once until
  // clearNamedCache.
  if (it != cache.end()) return it->second;
  UIImagePtr image;
  if (auto decoded = loadResourceImage(name)) image = std::make_shared<UIImage>(std::move(*decoded));
  // A missing name is remembered too: screens ask for their pictures on every redraw.
  cache[name] = image;
  return image;
}

UIImagePtr UIImage::imageWithData(std::string_view bytes) {
  auto decoded = Image::decode(bytes);
  // Pixels that decode but are empty fail just like a decoding error.
  if (!decoded || decoded->empty()) return nullptr;
  return std::make_shared<UIImage>(std::move(*decoded));
}

UIImagePtr UIImage::imageWithImage(Image pixels, UIImageOrientation orientation) {
  if (pixels.empty()) return nullptr;
  return std::make_shared<UIImage>(std::move(pixels), orientation);
}

void UIImage::clearNamedCache() { namedCache().clear(); }

CGSize UIImage::size() const {
  float w = static_cast<float>(pixels_.width), h = static_cast<float>(pixels_.height);
  switch (orientation_) {
    case UIImageOrientationLeft:
    case UIImageOrientationRight:
    case UIImageOrientationLeftMirrored:
    case UIImageOrientationRightMirrored:
      // For example, a 640 x 480 buffer tagged Left reports a size of 480 x 640.
      return {h, w};
    default:
      return {w, h};
  }
}

void UIImage::drawInRect(Canvas& canvas, const CGRect& r) const {
  canvas.drawImage(pixels_, r.origin.x, r.origin.y, r.size.width, r.size.height);
}

std::string UIImagePNGRepresentation(const UIImagePtr& image) {
  if (!image) return {};
  return image->pixels().encodePNG();
}

}  // namespace platform
