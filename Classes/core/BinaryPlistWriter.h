#pragma once
// Writes a binary property list ("bplist00") in time and memory linear in what it holds. Objects
// are added leaves first; each call returns the reference a container then lists. Equal scalars
// (the same text, number or UID) are written once and shared, as readers of the format expect.
//
// Numbers follow the format's convention: 1, 2 and 4 byte integers are unsigned, 8 byte ones are
// the 64-bit pattern, so a reader that takes them as unsigned gets the value back by a cast.
// Texts are UTF-8 in; pure ASCII is stored as is, anything else as UTF-16 (big-endian), with
// malformed UTF-8 replaced by U+FFFD.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class BinaryPlistWriter {
 public:
  using Ref = uint32_t;

  Ref text(std::string_view utf8);
  Ref integer(int64_t value);
  Ref real(double value);
  Ref boolean(bool value);
  Ref data(const uint8_t* bytes, size_t size);
  Ref uid(uint64_t value);
  Ref array(std::span<const Ref> items);
  // Keys are text references.
  Ref dict(std::span<const std::pair<Ref, Ref>> entries);

  size_t objectCount() const { return objects_.size(); }
  // The whole file with `root` as its top object.
  std::string finish(Ref root) const;

 private:
  enum class Kind : uint8_t { Scalar, Array, Dict };
  struct Object {
    uint64_t at;     // scalar: offset in scalars_; container: first entry in refs_
    uint32_t count;  // scalar: byte length; container: item (or key) count
    Kind kind;
  };
  // The scalar whose encoding was just appended to scalars_ from `start`: an earlier equal one if
  // there is one (and the new bytes are dropped), else a new object.
  Ref scalar(size_t start);
  std::string_view bytesOf(const Object& object) const {
    return std::string_view(scalars_).substr(object.at, object.count);
  }
  void grow();

  std::vector<Object> objects_;
  std::string scalars_;
  std::vector<Ref> refs_;
  // Open addressing over scalar objects by their bytes: the hash, and object index + 1 (0: free).
  struct Slot {
    uint64_t hash = 0;
    Ref taken = 0;
  };
  std::vector<Slot> slots_ = std::vector<Slot>(1024);
  size_t used_ = 0;
};
