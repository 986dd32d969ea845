#pragma once
// One loaded tile: 512 x 512 level units of one zoom level. Filled once by LoadSegment
// (map/TileDecoder.h), then only HouseColor changes (selection). All geometry is in the level's units.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "map/MapLayer.h"
#include "map/MapTypes.h"
#include "map/house.h"
#include "map/road.h"
#include "map/station.h"

class EAGLView;

class MapSegmentGL {
 public:
  int32_t pos = 0;   // tile number c + r * n
  int32_t Zoom = 0;  // level number
  int32_t CityId = 0;
  std::string key;  // "pos-zoom"

  // Buildings: one triangle draw. HouseColor has 4 bytes (r, g, b, a) per HouseVerts entry.
  std::vector<Vec2> HouseVerts;
  std::vector<uint8_t> HouseColor;
  std::vector<uint16_t> indices;  // triples, each < HouseVerts.size()
  int32_t co = 0;                 // number of indices

  // houseId -> house (houses with id 0 are not kept); houseGroupId -> the houses of that group.
  std::map<int32_t, HousePtr> houses;
  std::map<int32_t, std::vector<HousePtr>> GrHouses;
  std::vector<road> roads;
  std::vector<station> stations;

  std::vector<std::unique_ptr<MapLayer>> StaticData;  // blob order
  MapLayer* RoadLayer = nullptr;                       // the last road layer of StaticData; not an owner

  // House-number labels and free labels: 4 vertices and 6 indices per letter, exactly
  // LetterCount / StaticLetterCount letters laid out.
  std::vector<TextVertex> TextVerts;
  std::vector<uint16_t> TextIndices;
  int32_t LetterCount = 0;
  std::vector<TextVertex> StaticText;
  std::vector<uint16_t> StaticTextIndices;
  int32_t StaticLetterCount = 0;

  bool empty = true;
  int32_t LastCheckedHouseNum = -1;

  MapSegmentGL() = default;
  MapSegmentGL(const MapSegmentGL&) = delete;
  MapSegmentGL& operator=(const MapSegmentGL&) = delete;

  // Draws one pass (0 layers, 1 buildings, 2 labels, 3 stops) for the view drawing its frame (its
  // screen, glyph texture, stop images and scale); pass 0 of a tile with data returns the tile,
  // everything else returns null. Defined with the drawing code.
  MapSegmentGL* draw(int pass, const EAGLView& view);
};

using SegmentPtr = std::shared_ptr<MapSegmentGL>;
