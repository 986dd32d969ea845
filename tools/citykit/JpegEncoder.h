#pragma once
// Pictures as JPEG (the live camera pictures of the devserver and the tests' pictures).

#include <string>

#include "platform/graphics/Image.h"

namespace citykit {

// A baseline JPEG of an opaque picture (alpha is dropped).
std::string encodeJpeg(const platform::Image& image, int quality = 85);

}  // namespace citykit
