#pragma once
// A dynamic value: what a query row, an archive or a server answer holds.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class Value {
 public:
  using Bytes = std::vector<uint8_t>;
  using Array = std::vector<Value>;
  using Dict = std::map<std::string, Value, std::less<>>;
  enum class Type { Null, Bool, Int, Double, Text, Bytes, Array, Dict };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t{i}) {}
  Value(int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(Bytes b) : v_(std::move(b)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Dict d) : v_(std::move(d)) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isNumber() const { return type() == Type::Int || type() == Type::Double || type() == Type::Bool; }
  bool isText() const { return type() == Type::Text; }
  bool isBytes() const { return type() == Type::Bytes; }
  bool isArray() const { return type() == Type::Array; }
  bool isDict() const { return type() == Type::Dict; }

  // Numeric readings convert the way the original's number and string readers did: text gives its
  // leading number (0 on garbage), everything else 0.
  int64_t asInt64() const;
  int32_t asInt() const;
  double asDouble() const;
  float asFloat() const { return static_cast<float>(asDouble()); }
  bool asBool() const { return asInt64() != 0 || (type() == Type::Double && asDouble() != 0.0); }
  // Text of a text value, the decimal form of a number, empty otherwise.
  std::string asText() const;

  const std::string& text() const;  // empty string unless Text
  const Bytes& bytes() const;       // empty unless Bytes
  const Array& array() const;       // empty unless Array
  const Dict& dict() const;         // empty unless Dict
  Array& mutableArray();            // turns the value into an array when it is not one
  Dict& mutableDict();              // turns the value into a dictionary when it is not one

  // Dictionary lookup; a missing key or a value that is no dictionary reads as null.
  const Value& operator[](std::string_view key) const;
  bool contains(std::string_view key) const;

  bool operator==(const Value& other) const { return v_ == other.v_; }

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, Bytes, Array, Dict> v_;
};

// Reads a row value by key with the conversions above; a missing key reads as null.
inline const Value& lookup(const Value::Dict& d, std::string_view key) {
  static const Value kNull;
  auto it = d.find(key);
  return it == d.end() ? kNull : it->second;
}

}  // namespace platform
