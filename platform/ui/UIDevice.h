#pragma once
// The device's model name and identifier.

#include <string>

namespace platform {

class UIDevice {
 public:
  // "iPhone" or "iPad"-like model names: screens test for the words "iPod" / "iPad".
  static std::string model();
  // A stable identifier of this installation: 40 hex digits made once and kept in the Documents
  // folder (a fresh one per run when no folder is set).
  static std::string uniqueIdentifier();
};

}  // namespace platform
