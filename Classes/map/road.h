#pragma once
// One road of a tile: which segments of the tile's road layer draw it.

#include <cstdint>

class road {
 public:
  int32_t RoadId = 0;
  int32_t RoadGroupId = 0;
  // First entry in the road layer's LineIndices, and the number of index pairs from there.
  // The loader keeps a road only when LineOffset + 2 * LineCount lies within that layer.
  int16_t LineOffset = 0;
  int16_t LineCount = 0;
};
