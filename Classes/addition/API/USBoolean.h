#pragma once
// A boolean value of the SOAP value coding ("true" / "false").

#include <string>

class USBoolean {
 public:
  explicit USBoolean(bool value = false) : value_(value) {}
  static USBoolean initWithBool(bool value) { return USBoolean(value); }
  bool boolValue() const { return value_; }
  void setBoolValue(bool value) { value_ = value; }
  std::string stringValue() const { return value_ ? "true" : "false"; }
  bool operator==(const USBoolean&) const = default;

 private:
  bool value_;
};
