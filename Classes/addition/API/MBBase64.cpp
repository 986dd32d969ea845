/*
 * Standard Base64 with "=" padding. The encoder packs each three bytes into 24 bits and writes
 * four 6-bit indices into kAlphabet, padding a last one or two bytes with "=". The decoder maps
 * characters through a reverse table built once, skipping white space and "=". It flushes three
 * bytes after each four characters, then turns a last group of two or three characters into one or
 * two bytes.
 */
#include "addition/API/MBBase64.h"

#include <array>
#include <stdexcept>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kInvalid = 127;

const std::array<uint8_t, 256>& reverseTable() {
  static const std::array<uint8_t, 256> table = [] {
    std::array<uint8_t, 256> t;
    t.fill(kInvalid);
    // Every byte outside the alphabet keeps kInvalid, which is above 63 and so never a valid
    // index.
    for (uint8_t i = 0; i < 64; ++i) t[static_cast<uint8_t>(kAlphabet[i])] = i;
    return t;
  }();
  return table;
}

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string base64Encoding(const Bytes& data) {
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  size_t rest = data.size() - i;
  if (rest > 0) {
    // One last byte, "M" (0x4D), gives indices 19 and 16, then "==", so "TQ==".
    uint32_t v = uint32_t(data[i]) << 16 | (rest == 2 ? uint32_t(data[i + 1]) << 8 : 0);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<Bytes> dataWithBase64EncodedString(const std::optional<std::string_view>& text) {
  if (!text) throw std::invalid_argument("Error: String must not be nil");
  const auto& table = reverseTable();
  Bytes out;
  out.reserve(text->size() / 4 * 3 + 2);
  uint32_t group = 0;
  int count = 0;
  for (unsigned char c : *text) {
    if (isBlank(c) || c == '=') continue;
    uint8_t v = table[c];
    if (v == kInvalid) return std::nullopt;
    group = group << 6 | v;
    if (++count == 4) {
      out.push_back(uint8_t(group >> 16));
      out.push_back(uint8_t(group >> 8));
      out.push_back(uint8_t(group));
      group = 0;
      count = 0;
    }
  }
  // One character carries only 6 bits, not enough for a byte.
  if (count == 1) return std::nullopt;
  // Two characters hold 12 bits, the top 8 of which are a byte. Three hold 18 bits, giving two
  // bytes. The low padding bits are dropped.
  if (count == 2) out.push_back(uint8_t(group >> 4));
  if (count == 3) {
    out.push_back(uint8_t(group >> 10));
    out.push_back(uint8_t(group >> 2));
  }
  return out;
}
