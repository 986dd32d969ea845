/*
 * Answers the model name from the kind of screen, and keeps a 40-digit hex identifier for each
 * Documents folder. The identifier is cached in statics and stored in a "device-id" file; a
 * well-formed file is read back, and any other content is replaced by a new id.
 */
#include "platform/ui/UIDevice.h"

#include <fcntl.h>
#include <unistd.h>

#include <random>

#include "platform/base/Files.h"
#include "platform/base/Strings.h"
#include "platform/ui/UIScreen.h"

namespace platform {

std::string UIDevice::model() { return UIScreen::device() == DeviceKind::Tablet ? "iPad" : "iPhone"; }

namespace {
std::string randomHex40() {
  std::random_device rd;
  std::string s;
  for (int i = 0; i < 40; ++i) s += "0123456789abcdef"[rd() % 16];
  return s;
}
bool isHex40(const std::string& s) {
  if (s.size() != 40) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}
}  // namespace

std::string UIDevice::uniqueIdentifier() {
  static std::string cached;
  static std::string cachedFor;
  const std::string dir = documentsPath();
  // The cache is keyed by folder, so when the Documents path changes, the next call reads or
  // creates the id for the new folder.
  if (!cached.empty() && cachedFor == dir) return cached;
  cachedFor = dir;
  // With no folder, a random id is cached against the empty path, so it stays the same for the
  // rest of the run but is never saved.
  if (dir.empty()) return cached = randomHex40();
  const std::string path = joinPath(dir, "device-id");
  if (auto text = readFile(path)) {
    std::string id = trim(*text);
    // Only exactly 40 lowercase hex digits count; anything else falls through to a fresh id that
    // overwrites the file.
    if (isHex40(id)) return cached = id;
  }
  cached = randomHex40();
  writeFileAtomic(path, cached + "\n");
  return cached;
}

}  // namespace platform
