#pragma once
// Where the application's images and the glyph table live (the host sets it; tests may point it at
// a folder of their own). Names come from our own code, never from outside.

#include <optional>
#include <string>

#include "platform/graphics/Image.h"

namespace platform {

// Empty until the host sets it.
const std::string& resourceDirectory();
void setResourceDirectory(std::string dir);

// "<dir>/<name>" for a resource name such as "flag.png"; empty when the name is not a plain file name.
std::string resourcePath(const std::string& name);
// Decodes the named image resource.
std::optional<Image> loadResourceImage(const std::string& name);

}  // namespace platform
