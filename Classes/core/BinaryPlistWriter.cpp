/*
 * Encodes property-list objects into three growing buffers: scalar encodings go in scalars_,
 * container reference lists in refs_, and one Object record per item in objects_, whose index is
 * the Ref returned. Each scalar method appends its encoding, then scalar() looks those bytes up in
 * an open-addressed hash table. It either returns the earlier equal object and drops the new
 * bytes, or registers a new one. Containers store only their children's refs, so children must be
 * added first. finish() writes the objects in index order, then the offset table and the trailer,
 * with widths taken from the final sizes.
 */
#include "core/BinaryPlistWriter.h"

#include <cstring>
#include <functional>

namespace {

// Big-endian, `width` bytes.
void putBig(std::string& out, uint64_t value, int width) {
  // Only the low `width` bytes are written: the value 0x0102 with width 2 writes 0x01, then 0x02.
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The fewest bytes (1, 2, 4 or 8) that hold `value`, as the format sizes integers.
int intWidth(uint64_t value) {
  if (value <= 0xFF) return 1;
  if (value <= 0xFFFF) return 2;
  if (value <= 0xFFFFFFFFu) return 4;
  return 8;
}

int log2Width(int width) { return width == 1 ? 0 : width == 2 ? 1 : width == 4 ? 2 : 3; }

void putInt(std::string& out, uint64_t value) {
  int width = intWidth(value);
  // The integer marker is 0x1N, where N is log2 of the width: width 4 gives 0x12.
  out.push_back(static_cast<char>(0x10 | log2Width(width)));
  putBig(out, value, width);
}

// A marker whose low nibble is a count, with the count following as an integer when it does not fit.
void putMarker(std::string& out, uint8_t high, uint64_t count) {
  // Counts from 0 to 14 fit in the marker itself, and 15 flags a count that follows. A 20-item
  // array writes 0xAF, then 0x10 0x14.
  if (count < 15) {
    out.push_back(static_cast<char>(high | count));
  } else {
    out.push_back(static_cast<char>(high | 0x0F));
    putInt(out, count);
  }
}

// The fewest bytes that hold every value up to `max`, 1 to 8.
int widthFor(uint64_t max) {
  int width = 1;
  while (width < 8 && (max >> (8 * width)) != 0) ++width;
  return width;
}

}  // namespace

void BinaryPlistWriter::grow() {
  // The table doubles, and every taken slot is reinserted by its stored hash. Masking needs the
  // size to be a power of two, which starting at 1024 and only doubling keeps.
  std::vector<Slot> slots(slots_.size() * 2);
  const size_t mask = slots.size() - 1;
  for (const Slot& slot : slots_) {
    if (!slot.taken) continue;
    size_t i = slot.hash & mask;
    while (slots[i].taken) i = (i + 1) & mask;
    slots[i] = slot;
  }
  slots_.swap(slots);
}

BinaryPlistWriter::Ref BinaryPlistWriter::scalar(size_t start) {
  // Growing before probing keeps the table at most half full after the insert, so the probe loop
  // below always reaches a free slot.
  if ((used_ + 1) * 2 > slots_.size()) grow();
  std::string_view encoded = std::string_view(scalars_).substr(start);
  const uint64_t hash = std::hash<std::string_view>{}(encoded);
  const size_t mask = slots_.size() - 1;
  size_t i = hash & mask;
  for (; slots_[i].taken; i = (i + 1) & mask) {
    // A matching hash is confirmed by comparing the bytes, so a hash collision never merges two
    // different scalars.
    if (slots_[i].hash == hash && bytesOf(objects_[slots_[i].taken - 1]) == encoded) {
      scalars_.resize(start);
      return slots_[i].taken - 1;
    }
  }
  Ref ref = static_cast<Ref>(objects_.size());
  objects_.push_back(Object{start, static_cast<uint32_t>(encoded.size()), Kind::Scalar});
  // The slot stores the index plus one, so that 0 can mean free.
  slots_[i] = Slot{hash, ref + 1};
  ++used_;
  return ref;
}

namespace {

// The next code point of UTF-8 at `p` (advanced past it); U+FFFD for a byte that starts no valid
// sequence (overlong forms, surrogates and values past U+10FFFF included), which is then skipped alone.
char32_t nextCodePoint(const unsigned char*& p, const unsigned char* end) {
  unsigned char c = *p;
  // Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF get no extra count and so become U+FFFD; 0xE2, for
  // example, expects two continuation bytes.
  int extra = (c >= 0xC2 && c <= 0xDF) ? 1 : (c >= 0xE0 && c <= 0xEF) ? 2 : (c >= 0xF0 && c <= 0xF4) ? 3 : 0;
  // A sequence cut short by the end of input yields U+FFFD, and only its lead byte is consumed.
  if (c < 0x80 || extra == 0 || end - p <= extra) {
    ++p;
    return c < 0x80 ? c : 0xFFFD;
  }
  // `0x3F >> extra` keeps the payload bits of the lead byte: 5 bits for a two-byte form, 4 for a
  // three-byte form, 3 for a four-byte form.
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((p[k] & 0xC0) != 0x80) {
      ++p;
      return 0xFFFD;
    }
    cp = (cp << 6) | (p[k] & 0x3F);
  }
  static const char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++p;
    return 0xFFFD;
  }
  p += extra + 1;
  return cp;
}

}  // namespace

BinaryPlistWriter::Ref BinaryPlistWriter::text(std::string_view utf8) {
  const size_t start = scalars_.size();
  bool ascii = true;
  for (char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    putMarker(scalars_, 0x50, utf8.size());
    scalars_.append(utf8);
    return scalar(start);
  }
  // The count of UTF-16 units comes first, so the units are written after a first pass counts them.
  const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
  const auto* end = begin + utf8.size();
  uint64_t units = 0;
  // Both passes decode through nextCodePoint, so the count written in the marker matches the units
  // that follow.
  for (const unsigned char* p = begin; p < end;) units += nextCodePoint(p, end) > 0xFFFF ? 2 : 1;
  putMarker(scalars_, 0x60, units);
  for (const unsigned char* p = begin; p < end;) {
    char32_t cp = nextCodePoint(p, end);
    // A code point above U+FFFF becomes a surrogate pair: for U+1F600, subtracting 0x10000 leaves
    // 0xF600, which gives 0xD83D and 0xDE00.
    if (cp > 0xFFFF) {
      cp -= 0x10000;
      putBig(scalars_, 0xD800 + (cp >> 10), 2);
      putBig(scalars_, 0xDC00 + (cp & 0x3FF), 2);
    } else {
      putBig(scalars_, cp, 2);
    }
  }
  return scalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::integer(int64_t value) {
  const size_t start = scalars_.size();
  uint64_t bits = static_cast<uint64_t>(value);
  // Negative numbers take all 8 bytes; the shorter forms are unsigned.
  if (value < 0) {
    // 0x13 marks an 8-byte integer, and the two's-complement bits are written as they are: -1
    // becomes eight 0xFF bytes.
    scalars_.push_back(static_cast<char>(0x13));
    putBig(scalars_, bits, 8);
  } else {
    putInt(scalars_, bits);
  }
  return scalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::real(double value) {
  const size_t start = scalars_.size();
  uint64_t bits = 0;
  // memcpy copies the double's bit pattern without type-punning, and 0x23 marks an 8-byte real.
  std::memcpy(&bits, &value, sizeof bits);
  scalars_.push_back(static_cast<char>(0x23));
  putBig(scalars_, bits, 8);
  return scalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::boolean(bool value) {
  const size_t start = scalars_.size();
  scalars_.push_back(static_cast<char>(value ? 0x09 : 0x08));
  return scalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::data(const uint8_t* bytes, size_t size) {
  const size_t start = scalars_.size();
  putMarker(scalars_, 0x40, size);
  if (size) scalars_.append(reinterpret_cast<const char*>(bytes), size);
  return scalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::uid(uint64_t value) {
  const size_t start = scalars_.size();
  int width = intWidth(value);
  // The UID marker holds width minus one, not its log2: the value 300 has width 2 and gets marker
  // 0x81.
  scalars_.push_back(static_cast<char>(0x80 | (width - 1)));
  putBig(scalars_, value, width);
  return scalar(start);
}

BinaryPlistWriter::Ref BinaryPlistWriter::array(std::span<const Ref> items) {
  Ref ref = static_cast<Ref>(objects_.size());
  // Containers are never deduplicated: two equal arrays become two objects.
  objects_.push_back(Object{refs_.size(), static_cast<uint32_t>(items.size()), Kind::Array});
  refs_.insert(refs_.end(), items.begin(), items.end());
  return ref;
}

BinaryPlistWriter::Ref BinaryPlistWriter::dict(std::span<const std::pair<Ref, Ref>> entries) {
  Ref ref = static_cast<Ref>(objects_.size());
  objects_.push_back(Object{refs_.size(), static_cast<uint32_t>(entries.size()), Kind::Dict});
  for (const auto& entry : entries) refs_.push_back(entry.first);
  for (const auto& entry : entries) refs_.push_back(entry.second);
  return ref;
}

std::string BinaryPlistWriter::finish(Ref root) const {
  const uint64_t count = objects_.size();
  // References name object indexes, so their width comes from the highest index: 300 objects use
  // indexes up to 299, which needs two bytes.
  const int refWidth = widthFor(count ? count - 1 : 0);
  std::string out = "bplist00";
  out.reserve(8 + scalars_.size() + refs_.size() * refWidth + count * 12 + 32);
  std::vector<uint64_t> offsets;
  offsets.reserve(count);
  for (const Object& object : objects_) {
    offsets.push_back(out.size());
    if (object.kind == Kind::Scalar) {
      out.append(scalars_, object.at, object.count);
      continue;
    }
    putMarker(out, object.kind == Kind::Array ? 0xA0 : 0xD0, object.count);
    uint64_t refCount = object.kind == Kind::Array ? object.count : 2ull * object.count;
    for (uint64_t i = 0; i < refCount; ++i) putBig(out, refs_[object.at + i], refWidth);
  }
  const uint64_t tableOffset = out.size();
  // Every offset points before the table, so the table's own start is the largest value the offset
  // width must hold.
  const int offsetWidth = widthFor(tableOffset);
  for (uint64_t offset : offsets) putBig(out, offset, offsetWidth);
  // Trailer: six unused bytes, the two widths, the object count, the top object, the table's place.
  out.append(6, '\0');
  out.push_back(static_cast<char>(offsetWidth));
  out.push_back(static_cast<char>(refWidth));
  putBig(out, count, 8);
  putBig(out, root, 8);
  putBig(out, tableOffset, 8);
  return out;
}
