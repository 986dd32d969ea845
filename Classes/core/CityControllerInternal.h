#pragma once
// What the parts of CityController share: the folders an install and an update unpack into and the
// unpacking itself, and the trimming that both the city list and the update's deleting statements need.

#include <cctype>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/Files.h"

namespace citycontroller {

// Whatever of these an install left behind, the file checks remove.
inline constexpr const char* kUpdateFolder = "update";
inline constexpr const char* kInstallFolder = "install";

// Unpacks the entries of `archive` that `accept` takes into `folder`; false when the archive cannot be
// read or an entry cannot be written. Sets *noSpace when the storage ran out (and never clears it).
bool unzipInto(const std::string& archive, const std::string& folder,
               std::function<bool(const std::string& name)> accept, bool* noSpace);

inline std::string documents(std::string_view name) { return platform::joinPath(platform::documentsPath(), name); }

inline std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

}  // namespace citycontroller
