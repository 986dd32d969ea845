#pragma once
// A bounds-checked little-endian reader over one blob. A read that does not fit leaves the position
// unchanged and returns false, so a decoder can never run past the blob.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

#include "map/MapTypes.h"

class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

  size_t pos() const { return pos_; }
  size_t left() const { return data_.size() - pos_; }
  bool atEnd() const { return pos_ == data_.size(); }

  template <typename T>
  bool read(T& out) {
    static_assert(std::is_trivially_copyable_v<T>);
    if (left() < sizeof(T)) return false;
    std::memcpy(&out, data_.data() + pos_, sizeof(T));
    pos_ += sizeof(T);
    return true;
  }

  // A view of the next n bytes.
  bool view(size_t n, const uint8_t*& out) {
    if (left() < n) return false;
    out = data_.data() + pos_;
    pos_ += n;
    return true;
  }

  bool skip(size_t n) {
    if (left() < n) return false;
    pos_ += n;
    return true;
  }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};
