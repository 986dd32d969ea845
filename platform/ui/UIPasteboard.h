#pragma once
// The general pasteboard: values by type ("public.utf8-plain-text"), kept in the process.

#include <map>
#include <optional>
#include <string>

namespace platform {

class UIPasteboard {
 public:
  static UIPasteboard& generalPasteboard();
  void setValue(const std::string& value, const std::string& type);
  std::optional<std::string> valueForPasteboardType(const std::string& type) const;
  void setString(const std::string& s) { setValue(s, "public.utf8-plain-text"); }
  std::string string() const { return valueForPasteboardType("public.utf8-plain-text").value_or(""); }
  void clear() { values_.clear(); }

 private:
  std::map<std::string, std::string> values_;
};

}  // namespace platform
