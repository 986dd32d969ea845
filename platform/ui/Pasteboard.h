#pragma once
// The general pasteboard: SDL's clipboard while SDL's video is up (a window), a text kept in memory
// otherwise.

#include <optional>
#include <string>

namespace platform {

class Pasteboard {
 public:
  // The plain-text type the system's texts are put as.
  static constexpr const char* kPlainText = "public.utf8-plain-text";

  // Only plain text is kept; another type is refused (false).
  static bool setValue(const std::string& text, const std::string& type);
  // The plain text on the pasteboard, if any.
  static std::optional<std::string> string();
  // Forgets the text kept in memory (tests start clean).
  static void reset();
  // True when SDL's clipboard is used.
  static bool usesWindowClipboard();
};

}  // namespace platform
