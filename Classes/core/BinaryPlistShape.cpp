/*
 * Checks a binary property list's size and nesting before anything parses it. The header and the
 * 32-byte trailer are read first. Then the top object is visited, and the references of every
 * container are walked with an explicit stack that holds one frame per open container. Each visit
 * counts one object, finds its offset through the offset table and pushes a frame when it meets a
 * non-empty container. The loop pops a frame once all its references are read, and the first
 * result other than Fits ends the walk.
 */
#include "core/BinaryPlistShape.h"

#include <cstring>
#include <vector>

namespace {

constexpr size_t kHeaderSize = 8;
constexpr size_t kTrailerSize = 32;

uint64_t readBig(const uint8_t* p, int width) {
  uint64_t v = 0;
  // Bytes are read big-endian: {0x01, 0x02} with width 2 gives 0x0102, which is 258.
  for (int i = 0; i < width; ++i) v = (v << 8) | p[i];
  return v;
}

bool isContainer(uint8_t high) {
  // Arrays, dictionaries and the two kinds of set, which some parsers read as arrays.
  return high == 0xA || high == 0xB || high == 0xC || high == 0xD;
}

struct Frame {
  uint64_t refsAt;  // byte offset of the first reference
  uint64_t total;   // references to follow
  uint64_t next = 0;
};

}  // namespace

BinaryPlistShape CheckBinaryPlist(const uint8_t* data, size_t size, const BinaryPlistLimits& limits) {
  if (size > limits.maxBytes) return BinaryPlistShape::TooLarge;
  if (!data || size < kHeaderSize + 2 + kTrailerSize || std::memcmp(data, "bplist00", kHeaderSize) != 0)
    return BinaryPlistShape::Malformed;
  const uint8_t* trailer = data + size - kTrailerSize;
  // In the trailer, bytes 6 and 7 give the offset and reference widths, followed by three 8-byte
  // fields: the object count, the index of the top object and where the offset table starts.
  const int offsetWidth = trailer[6];
  const int refWidth = trailer[7];
  const uint64_t count = readBig(trailer + 8, 8);
  const uint64_t top = readBig(trailer + 16, 8);
  const uint64_t table = readBig(trailer + 24, 8);
  const uint64_t tableEnd = size - kTrailerSize;
  if (offsetWidth < 1 || offsetWidth > 8 || refWidth < 1 || refWidth > 8) return BinaryPlistShape::Malformed;
  if (count == 0 || top >= count || table < kHeaderSize + 1 || table >= tableEnd) return BinaryPlistShape::Malformed;
  // Dividing the table's length instead of multiplying count by the width keeps a huge count from
  // overflowing; 100 table bytes with width 2 allow at most 50 objects.
  if (count > (tableEnd - table) / static_cast<uint64_t>(offsetWidth)) return BinaryPlistShape::Malformed;

  std::vector<Frame> stack;
  uint64_t objects = 0;
  // One object met at `depth`: counted, and entered when it is a container.
  auto visit = [&](uint64_t index, size_t depth) -> BinaryPlistShape {
    if (index >= count) return BinaryPlistShape::Malformed;
    if (++objects > limits.maxObjects) return BinaryPlistShape::TooLarge;
    uint64_t at = readBig(data + table + index * static_cast<uint64_t>(offsetWidth), offsetWidth);
    if (at < kHeaderSize || at >= table) return BinaryPlistShape::Malformed;
    uint8_t marker = data[at];
    if (!isContainer(marker >> 4)) return BinaryPlistShape::Fits;
    // Only containers are checked against depth. With maxDepth 2, the top array (depth 1) and an
    // array inside it (depth 2) pass, while a third level returns TooDeep.
    if (depth > static_cast<size_t>(limits.maxDepth)) return BinaryPlistShape::TooDeep;
    uint64_t items = marker & 0x0F;
    uint64_t refsAt = at + 1;
    if (items == 0x0F) {
      // The count follows as an integer object of 1, 2, 4 or 8 bytes.
      if (refsAt >= table) return BinaryPlistShape::Malformed;
      uint8_t intMarker = data[refsAt];
      if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3) return BinaryPlistShape::Malformed;
      int width = 1 << (intMarker & 0x0F);
      if (refsAt + 1 + width > table) return BinaryPlistShape::Malformed;
      items = readBig(data + refsAt + 1, width);
      refsAt += 1 + width;
    }
    // A dictionary lists all its keys and then all its values, so it has twice as many references
    // as entries.
    uint64_t refs = (marker >> 4) == 0xD ? items * 2 : items;
    if (items > (table - refsAt) / static_cast<uint64_t>(refWidth) || refs > (table - refsAt) / static_cast<uint64_t>(refWidth))
      return BinaryPlistShape::Malformed;
    if (refs) stack.push_back(Frame{refsAt, refs});
    return BinaryPlistShape::Fits;
  };

  BinaryPlistShape shape = visit(top, 1);
  while (shape == BinaryPlistShape::Fits && !stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.total) {
      stack.pop_back();
      continue;
    }
    uint64_t ref = readBig(data + frame.refsAt + frame.next * static_cast<uint64_t>(refWidth), refWidth);
    ++frame.next;
    // A child's depth is the number of open frames plus one: a reference read from the top
    // container's frame (stack size 1) is visited at depth 2.
    shape = visit(ref, stack.size() + 1);
  }
  return shape;
}

const char* DescribeBinaryPlistShape(BinaryPlistShape shape) {
  switch (shape) {
    case BinaryPlistShape::Fits: return "fits";
    case BinaryPlistShape::Malformed: return "not a well-formed binary property list";
    case BinaryPlistShape::TooDeep: return "nested deeper than this system writes";
    case BinaryPlistShape::TooLarge: return "larger than this system keeps";
  }
  return "";
}
