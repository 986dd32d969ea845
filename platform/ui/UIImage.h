#pragma once
// A picture the views draw: decoded pixels (premultiplied RGBA), its size in points and its
// orientation. Images are shared and never change once made.

#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/ui/UIKitTypes.h"

namespace platform {

class UIImage;
using UIImagePtr = std::shared_ptr<const UIImage>;

enum UIImageOrientation {
  UIImageOrientationUp = 0,
  UIImageOrientationDown = 1,
  UIImageOrientationLeft = 2,
  UIImageOrientationRight = 3,
  UIImageOrientationUpMirrored = 4,
  UIImageOrientationDownMirrored = 5,
  UIImageOrientationLeftMirrored = 6,
  UIImageOrientationRightMirrored = 7,
};

class UIImage {
 public:
  // The named picture from the resource folder (cached); null when it is missing or damaged, and
  // a missing picture then draws nothing.
  static UIImagePtr imageNamed(const std::string& name);
  // A PNG or JPEG from outside (photos, camera pictures); null when it is damaged, truncated or
  // larger than Image::kMaxSide on a side.
  static UIImagePtr imageWithData(std::string_view bytes);
  static UIImagePtr imageWithImage(Image pixels, UIImageOrientation orientation = UIImageOrientationUp);
  // Forgets the named pictures (tests that change the resource folder).
  static void clearNamedCache();

  // In points: the pixel size, sides swapped for the orientations that turn the picture a quarter.
  CGSize size() const;
  int pixelWidth() const { return pixels_.width; }
  int pixelHeight() const { return pixels_.height; }
  UIImageOrientation imageOrientation() const { return orientation_; }
  const Image& pixels() const { return pixels_; }

  // Draws the pixels stretched over the rectangle of the canvas (no orientation is applied: the
  // screens turn camera pictures themselves).
  void drawInRect(Canvas& canvas, const CGRect& rect) const;

  explicit UIImage(Image pixels, UIImageOrientation orientation = UIImageOrientationUp)
      : pixels_(std::move(pixels)), orientation_(orientation) {}

 private:
  Image pixels_;
  UIImageOrientation orientation_;
};

// The PNG bytes of the picture; empty when there is none.
std::string UIImagePNGRepresentation(const UIImagePtr& image);

}  // namespace platform
