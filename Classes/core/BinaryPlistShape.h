#pragma once
// How big and how deep a binary property list ("bplist00") would be once parsed, found by walking
// its trailer, offset table and container references without building anything. The walk is
// iterative and stops at the limits, so any bytes are safe to check, however deep they nest, however
// many times they reference the same object and even when their references form a cycle. Only
// what passes is handed to a parser that recurses and allocates per object.

#include <cstddef>
#include <cstdint>

struct BinaryPlistLimits {
  size_t maxBytes = 0;
  // Containers nested inside each other, the top one counting 1.
  int maxDepth = 0;
  // Objects a parser would make, every reference counted again where it is shared.
  uint64_t maxObjects = 0;
};

enum class BinaryPlistShape { Fits, Malformed, TooDeep, TooLarge };

BinaryPlistShape CheckBinaryPlist(const uint8_t* data, size_t size, const BinaryPlistLimits& limits);

const char* DescribeBinaryPlistShape(BinaryPlistShape shape);
