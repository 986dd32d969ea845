/*
 * Encodes bytes as base64 in lines joined by CRLF. Decoding skips any character outside the
 * alphabet, including padding and line breaks, and turns each group of four values into three
 * bytes.
 */
#include "addition/API/Base64.h"

#include <array>

namespace {

// 48 bytes encode to exactly 64 characters, so no line but the last can need padding.
constexpr size_t kLineBytes = 48;

int8_t valueOf(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return int8_t(c - 'A');
  if (c >= 'a' && c <= 'z') return int8_t(c - 'a' + 26);
  if (c >= '0' && c <= '9') return int8_t(c - '0' + 52);
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::string base64EncodedString(const Bytes& data) {
  std::string out;
  // Room for the text plus two characters per line break. For example, 100 bytes need 136
  // characters plus 4 for two breaks.
  out.reserve((data.size() + 2) / 3 * 4 + data.size() / kLineBytes * 2);
  for (size_t start = 0; start < data.size(); start += kLineBytes) {
    if (start > 0) out += "\r\n";
    size_t end = std::min(data.size(), start + kLineBytes);
    out += base64Encoding(Bytes(data.begin() + static_cast<std::ptrdiff_t>(start), data.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  return out;
}

Bytes dataFromBase64String(std::string_view text) {
  Bytes out;
  out.reserve(text.size() / 4 * 3 + 2);
  std::array<uint8_t, 4> group{};
  size_t count = 0;
  for (unsigned char c : text) {
    int8_t v = valueOf(c);
    // Because stray characters are skipped, the input need not be a multiple of four characters
    // long.
    if (v < 0) continue;
    group[count++] = uint8_t(v);
    if (count == 4) {
      out.push_back(uint8_t(group[0] << 2 | group[1] >> 4));
      out.push_back(uint8_t(group[1] << 4 | group[2] >> 2));
      out.push_back(uint8_t(group[2] << 6 | group[3]));
      count = 0;
    }
  }
  // A tail of k characters carries k - 1 bytes (a lone character gives none).
  if (count >= 2) out.push_back(uint8_t(group[0] << 2 | group[1] >> 4));
  // With three values left, e.g. "QUI=", the second byte comes from the second and third values,
  // giving 0x41 then 0x42; the uint8_t cast drops the bits shifted out above the byte.
  if (count == 3) out.push_back(uint8_t(group[1] << 4 | group[2] >> 2));
  return out;
}
