/*
 * Implements the conversions of Value, a variant over null, bool, integer, double, text, bytes,
 * array and dictionary. Numeric reads of text parse only the leading decimal number with
 * hand-written scanners that ignore the process locale, and out-of-range results saturate instead
 * of wrapping. The typed accessors never fail: a value of another type reads through shared empty
 * constants and a shared null.
 */
#include "platform/base/Value.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace platform {

namespace {
// Shared empty results returned by reference for values of another type, so those reads allocate
// nothing and stay valid after the call.
const std::string kEmptyText;
const Value::Bytes kEmptyBytes;
const Value::Array kEmptyArray;
const Value::Dict kEmptyDict;
const Value kNullValue;

// Skips ASCII white space and one sign, then reads digits up to the first non-digit: "12abc" gives
// 12, "abc" and "" give 0.
int64_t leadingInt(const std::string& s) {
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = (*p++ == '-');
  int64_t v = 0;
  while (*p >= '0' && *p <= '9') {
    int d = *p++ - '0';
    // The test keeps v * 10 + d at or below the int64 maximum; past it the result saturates, so
    // twenty nines read as the maximum and, with a minus sign, as the minimum.
    if (v > (std::numeric_limits<int64_t>::max() - d) / 10) return neg ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
    v = v * 10 + d;
  }
  return neg ? -v : v;
}

// Decimal only, whatever the process locale says about the decimal mark: "2.5" is 2.5 even under
// a locale that writes "2,5", and neither hexadecimal nor "inf"/"nan" words count as numbers.
double leadingDouble(const std::string& s) {
  const char* p = s.c_str();
  const char* end = p + s.size();
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')) ++p;
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) neg = (*p++ == '-');
  // The number must start with a digit, or a point and a digit, so ".5" reads as 0.5 while ".",
  // "inf" and a second sign read as 0; from_chars also stops at an x, so "0x10" reads as 0.
  if (p >= end || !((*p >= '0' && *p <= '9') || (*p == '.' && p + 1 < end && p[1] >= '0' && p[1] <= '9'))) return 0.0;
  double d = 0.0;
  auto [ptr, ec] = std::from_chars(p, end, d, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    // from_chars leaves d alone on overflow; the readers this mimics answer infinity or zero.
    const char* e = p;
    while (e < ptr && *e != 'e' && *e != 'E') ++e;
    // An exponent with a minus sign, as in "1e-400", means too small and reads as 0; "1e400" reads
    // as infinity.
    bool tiny = e + 1 < ptr && e[1] == '-';
    d = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (ec != std::errc()) {
    return 0.0;
  }
  return neg ? -d : d;
}

int64_t clampToInt64(double d) {
  if (std::isnan(d)) return 0;
  // 9.2233720368547758e18 is 2^63, the first double past the int64 range; a cast of it or anything
  // beyond would be undefined, so these ends saturate.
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

// Text clamps to the int32 range, while a stored integer keeps only its low 32 bits: 4294967301
// (2^32 + 5) reads as 5.
int32_t Value::asInt() const {
  if (type() == Type::Text) {
    // Text reads like a string's intValue: out-of-range numbers stop at the int limits.
    int64_t v = asInt64();
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
  }
  // Stored integers are read as 32 bits, as SQLite's int column reader does.
  return static_cast<int32_t>(asInt64());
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
      // The shortest text that reads back as the same double: 0.1 is "0.1", not 0.10000000000000001.
      char buf[64];
      auto [end, ec] = std::to_chars(buf, buf + sizeof buf, std::get<double>(v_));
      if (ec != std::errc()) {
        // Seventeen significant digits are enough for any double to read back the same.
        std::snprintf(buf, sizeof buf, "%.17g", std::get<double>(v_));
        return buf;
      }
      return std::string(buf, end);
    }
    default: return {};
  }
}

const std::string& Value::text() const { return isText() ? std::get<std::string>(v_) : kEmptyText; }
const Value::Bytes& Value::bytes() const { return isBytes() ? std::get<Bytes>(v_) : kEmptyBytes; }
const Value::Array& Value::array() const { return isArray() ? std::get<Array>(v_) : kEmptyArray; }
const Value::Dict& Value::dict() const { return isDict() ? std::get<Dict>(v_) : kEmptyDict; }

Value::Array& Value::mutableArray() {
  // Other contents, such as text, are discarded and an empty array takes their place.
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
