/*
 * Keeps one string per type in a process-wide map. Setting a type again replaces its value, and an
 * unknown type reads as no value.
 */
#include "platform/ui/UIPasteboard.h"

namespace platform {

UIPasteboard& UIPasteboard::generalPasteboard() {
  static UIPasteboard p;
  return p;
}

void UIPasteboard::setValue(const std::string& value, const std::string& type) { values_[type] = value; }

std::optional<std::string> UIPasteboard::valueForPasteboardType(const std::string& type) const {
  auto it = values_.find(type);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace platform
