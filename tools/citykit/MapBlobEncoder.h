#pragma once
// Writes the four map blob kinds (MapTiles RoadData, StaticData, HouseData; RoadInfo RoadData) in the
// byte layout the map decoders read. Section sizes and counts are computed from the records unless
// an override is given: tests use the overrides to write wrong sizes on purpose. An array's byte
// count below its data's size writes only that many bytes of the data; above it, all the data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "map/MapTypes.h"

namespace citykit {

using Blob = std::vector<uint8_t>;

// Little-endian field writer.
class BlobWriter {
 public:
  void u8(uint8_t v) { out_.push_back(v); }
  void i8(int8_t v) { u8(uint8_t(v)); }
  void i16(int16_t v) { raw(&v, 2); }
  void u32(uint32_t v) { raw(&v, 4); }
  void i32(int32_t v) { raw(&v, 4); }
  void f32(float v) { raw(&v, 4); }
  void raw(const void* p, size_t n);
  void bytes(const std::string& s) { raw(s.data(), s.size()); }
  size_t size() const { return out_.size(); }
  Blob& blob() { return out_; }

 private:
  Blob out_;
};

struct RoadRecord {
  int32_t id = 0;
  std::optional<int32_t> group;  // written with a group flag when set (13 bytes, else 9)
  int16_t lineOffset = 0;
  int16_t lineCount = 0;
};

struct StopRecord {
  uint8_t type = 0;
  int32_t guid = 0;
  float x = 0, y = 0;
};

struct TileRoads {
  std::vector<RoadRecord> roads;
  std::vector<StopRecord> stops;
  std::optional<uint32_t> roadBytes, stopBytes;
};

struct LabelRecord {
  float x = 0, y = 0;
  std::string text;  // empty: a 10-byte record with no angle
  int16_t angle = 0;
  std::optional<int16_t> textBytes;  // the size field as written
};

struct LayerRecord {
  uint8_t type = 0;      // 0 polygons, 1 lines, anything else: only the type byte is written
  uint8_t lineKind = 0;  // for lines: 2 roads, 1 railway, other plain
  std::vector<MapVertex> verts;
  std::vector<uint16_t> indices;
  std::optional<uint32_t> vertBytes, indexBytes;
};

struct TileStatic {
  std::vector<LabelRecord> labels;
  std::vector<LayerRecord> layers;
  std::optional<int32_t> labelCount;
  std::optional<int8_t> layerCount;
};

struct HouseRecord {
  int32_t polyOffset = 0, polyCount = 0;
  uint8_t rgb[3] = {0, 0, 0};
  bool hasId = false;  // without an id the record is 12 bytes
  int32_t id = 0;
  std::optional<int32_t> group;
  std::string text;  // empty: the record ends after the size field
  float cx = 0, cy = 0;
  std::optional<int16_t> textBytes;
};

struct TileHouses {
  std::vector<Vec2> verts;
  std::vector<uint16_t> indices;
  std::vector<HouseRecord> houses;
  std::optional<uint32_t> vertBytes, indexBytes;
  std::optional<int16_t> houseCount;
};

struct StreetLines {
  std::vector<Vec2> verts;  // map units
  std::vector<uint16_t> indices;
  std::optional<uint32_t> vertBytes, indexBytes;
};

Blob encodeTileRoads(const TileRoads& t);
Blob encodeTileStatic(const TileStatic& t);
Blob encodeTileHouses(const TileHouses& t);
Blob encodeStreetLines(const StreetLines& s);

}  // namespace citykit
