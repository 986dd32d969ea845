#pragma once
// A building of a tile, or (with only Center, Text and angle) a free label of its StaticData.

#include <cstdint>
#include <memory>
#include <string>

#include "map/MapTypes.h"

class MapSegmentGL;

class house {
 public:
  int32_t houseId = 0;
  int32_t houseGroupId = 0;
  std::string Text;  // UTF-8; empty when the record had none or it did not decode
  int32_t PolyCount = 0;
  int32_t PolyOffset = 0;  // the outline ring: HouseVerts[PolyOffset .. PolyOffset + PolyCount - 1]
  Vec2 Center;
  int16_t angle = 0;  // degrees
  uint8_t HouseColor[3] = {0, 0, 0};
  // The tile that holds the house; not an owner. The view never evicts a tile holding a selected house.
  MapSegmentGL* ParentSegment = nullptr;
};

using HousePtr = std::shared_ptr<house>;
