#include "platform/base/Value.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {
const std::string kEmptyText;
const Value::Bytes kEmptyBytes;
const Value::Array kEmptyArray;
const Value::Dict kEmptyDict;
const Value kNullValue;

int64_t leadingInt(const std::string& s) {
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = (*p++ == '-');
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    int d = *p++ - '0';
    if (v > (std::numeric_limits<int64_t>::max() - d) / 10) return neg ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    v = v * 10 + d;
  }
  return neg ? -v : v;
}

double leadingDouble(const std::string& s) {
  const char* p = s.c_str();
  char* end = nullptr;
  double d = std::strtod(p, &end);
  return end == p ? 0.0 : d;
}

int64_t clampToInt64(double d) {
  if (std::isnan(d)) return 0;
  if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
  if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(d);
}
}  // namespace

int64_t Value::asInt64() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Type::Int: return std::get<int64_t>(v_);
    case Type::Double: return clampToInt64(std::get<double>(v_));
    case Type::Text: return leadingInt(std::get<std::string>(v_));
    default: return 0;
  }
}

double Value::asDouble() const {
  switch (type()) {
    case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    case Type::Int: return static_cast<double>(std::get<int64_t>(v_));
    case Type::Double: return std::get<double>(v_);
    case Type::Text: return leadingDouble(std::get<std::string>(v_));
    default: return 0.0;
  }
}

std::string Value::asText() const {
  switch (type()) {
    case Type::Text: return std::get<std::string>(v_);
    case Type::Bool: return std::get<bool>(v_) ? "1" : "0";
    case Type::Int: return std::to_string(std::get<int64_t>(v_));
    case Type::Double: {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v_));
      return buf;
    }
    default: return {};
  }
}

const std::string& Value::text() const { return isText() ? std::get<std::string>(v_) : kEmptyText; }
const Value::Bytes& Value::bytes() const { return isBytes() ? std::get<Bytes>(v_) : kEmptyBytes; }
const Value::Array& Value::array() const { return isArray() ? std::get<Array>(v_) : kEmptyArray; }
const Value::Dict& Value::dict() const { return isDict() ? std::get<Dict>(v_) : kEmptyDict; }

Value::Array& Value::mutableArray() {
  if (!isArray()) v_ = Array{};
  return std::get<Array>(v_);
}

Value::Dict& Value::mutableDict() {
  if (!isDict()) v_ = Dict{};
  return std::get<Dict>(v_);
}

const Value& Value::operator[](std::string_view key) const {
  if (!isDict()) return kNullValue;
  return lookup(std::get<Dict>(v_), key);
}

bool Value::contains(std::string_view key) const {
  return isDict() && std::get<Dict>(v_).count(key) > 0;
}

}  // namespace platform
