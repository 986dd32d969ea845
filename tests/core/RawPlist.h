#pragma once
// Binary property lists laid out by hand, byte by byte: files no writer of this system produces,
// with the nesting, cycles and shared references a test chooses.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rawplist {

inline std::string big(uint64_t value, int width) {
  std::string out;
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
  return out;
}

inline int widthFor(uint64_t max) {
  int width = 1;
  while (width < 8 && (max >> (8 * width)) != 0) ++width;
  return width;
}

// A container marker with its count (the count as a following 4-byte integer from 15 on).
inline std::string marker(uint8_t high, uint64_t count) {
  if (count < 15) return std::string(1, static_cast<char>(high | count));
  return std::string(1, static_cast<char>(high | 0x0F)) + '\x12' + big(count, 4);
}

inline std::string ascii(std::string_view s) { return marker(0x50, s.size()) + std::string(s); }
inline std::string uint8(uint8_t v) { return std::string("\x10", 1) + static_cast<char>(v); }

inline std::string array(const std::vector<uint64_t>& refs, int refWidth) {
  std::string out = marker(0xA0, refs.size());
  for (uint64_t r : refs) out += big(r, refWidth);
  return out;
}

inline std::string dict(const std::vector<uint64_t>& keys, const std::vector<uint64_t>& values, int refWidth) {
  std::string out = marker(0xD0, keys.size());
  for (uint64_t r : keys) out += big(r, refWidth);
  for (uint64_t r : values) out += big(r, refWidth);
  return out;
}

// The whole file: the objects in order, their offset table, the trailer.
inline std::string file(const std::vector<std::string>& objects, uint64_t top, int refWidth) {
  std::string out = "bplist00";
  std::vector<uint64_t> offsets;
  for (const auto& o : objects) {
    offsets.push_back(out.size());
    out += o;
  }
  uint64_t table = out.size();
  int offsetWidth = widthFor(table);
  for (uint64_t o : offsets) out += big(o, offsetWidth);
  out += std::string(6, '\0');
  out += static_cast<char>(offsetWidth);
  out += static_cast<char>(refWidth);
  out += big(objects.size(), 8) + big(top, 8) + big(table, 8);
  return out;
}

// {"City": 1, "Bookmarks": [[[...]]]} with `depth` arrays nested inside each other under "Bookmarks"
// (the root dictionary adds one level more).
inline std::string deepConfig(int depth) {
  const uint64_t count = 4 + static_cast<uint64_t>(depth);
  const int w = widthFor(count - 1);
  std::vector<std::string> objects;
  objects.push_back(dict({1, 2}, {3, 4}, w));  // 0: the root
  objects.push_back(ascii("City"));            // 1
  objects.push_back(ascii("Bookmarks"));       // 2
  objects.push_back(uint8(1));                 // 3
  for (int i = 0; i < depth; ++i) {            // 4 ...: each array holds the next
    uint64_t self = 4 + static_cast<uint64_t>(i);
    objects.push_back(i + 1 < depth ? array({self + 1}, w) : array({}, w));
  }
  return file(objects, 0, w);
}

// {"City": 1, "Bookmarks": A1} where each Ai is [Ai+1, Ai+1] for `levels` levels: a few hundred
// bytes that a parser copying each reference would turn into 2^levels objects.
inline std::string multiplyingConfig(int levels) {
  const uint64_t count = 5 + static_cast<uint64_t>(levels);
  const int w = widthFor(count - 1);
  std::vector<std::string> objects;
  objects.push_back(dict({1, 2}, {3, 4}, w));
  objects.push_back(ascii("City"));
  objects.push_back(ascii("Bookmarks"));
  objects.push_back(uint8(1));
  for (int i = 0; i < levels; ++i) {
    uint64_t next = 5 + static_cast<uint64_t>(i);
    objects.push_back(array({next, next}, w));
  }
  objects.push_back(uint8(7));  // the leaf every path ends at
  // The leaf is at index 4 + levels; the last array's "next" points there.
  return file(objects, 0, w);
}

}  // namespace rawplist
