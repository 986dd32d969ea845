#pragma once
// One layer of a tile's StaticData: filled polygons (type 0) or lines (type 1: roads, railway or
// plain). The arrays are laid out for client-side GL arrays: MapVertex is stride 12 with colour at
// byte 8; every index is below its vertex array's size (the loader drops a layer otherwise).

#include <cstdint>
#include <vector>

#include "map/MapTypes.h"

class MapLayer {
 public:
  enum : int8_t { kPolygons = 0, kLines = 1 };
  enum : int8_t { kRailway = 1, kRoads = 2 };  // LayerType of a line layer; other values: plain lines

  int8_t type = 0;
  int8_t LayerType = 0;

  std::vector<MapVertex> LineVerts;
  std::vector<uint16_t> LineIndices;  // pairs
  int32_t LineCount = 0;              // number of indices

  std::vector<MapVertex> TrainVerts;  // railway dash end points, white, drawn as GL_LINES
  int32_t TrainCount = 0;             // number of points

  std::vector<MapVertex> StaticVerts;
  std::vector<uint16_t> StaticIndices;  // triples
  int32_t StaticCount = 0;              // number of indices

  // Draws the layer, its lines twice as wide on a retina screen. Defined with the drawing code.
  void Render(bool retina) const;
};
