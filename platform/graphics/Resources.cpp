/*
 * Keeps the resource directory in a function-local static and joins plain file names onto it. An
 * empty name, ".", ".." or any name with a slash gives an empty path, so lookups stay inside that
 * directory.
 */
#include "platform/graphics/Resources.h"

#include "platform/base/Files.h"

namespace platform {

namespace {
std::string& dirRef() {
  static std::string dir;
  return dir;
}
}  // namespace

const std::string& resourceDirectory() { return dirRef(); }
void setResourceDirectory(std::string dir) { dirRef() = std::move(dir); }

std::string resourcePath(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return {};
  return joinPath(dirRef(), name);
}

std::optional<Image> loadResourceImage(const std::string& name) {
  std::string path = resourcePath(name);
  if (path.empty()) return std::nullopt;
  return Image::load(path);
}

}  // namespace platform
