#pragma once
// Off-screen drawing into a bitmap, as pictures are turned, cropped and composed in code: begin a
// context of w x h, draw through its canvas (transformation, clip, pictures, lines), take the picture.
// Contexts nest; the innermost is the current one.

#include "platform/graphics/Canvas.h"
#include "platform/ui/UIImage.h"

namespace platform {

void UIGraphicsBeginImageContext(CGSize size);
// The canvas of the innermost context; null outside any.
Canvas* UIGraphicsGetCurrentContext();
UIImagePtr UIGraphicsGetImageFromCurrentImageContext();
void UIGraphicsEndImageContext();

// The part of the picture inside the rectangle (in its pixels), cut to the picture; null when
// nothing is left.
UIImagePtr CGImageCreateWithImageInRect(const UIImagePtr& image, const CGRect& rect);

}  // namespace platform
