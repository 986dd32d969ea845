#pragma once
// Decodes every map blob of a city database (all MapTiles rows and all RoadInfo rows), counting what
// they hold per zoom level. What `cityctl tiles` prints and what the tile benchmark runs.

#include <functional>
#include <map>

#include "map/FontGlyphs.h"
#include "map/TileDecoder.h"

class SQDB;

namespace citykit {

struct TileScan {
  std::map<int, TileStats> levels;  // by zoom
  TileStats all;                    // every tile of every level
  int streets = 0;                  // RoadInfo rows
  int streetsDropped = 0;           // RoadInfo rows whose blob is broken
  size_t bytes = 0;                 // blob bytes decoded
};

// Streams the rows (blobs are decoded in place, not copied). `onTile`, when given, sees each tile
// just after it is decoded. False when the tables cannot be read.
bool scanTiles(SQDB& db, const FontGlyphs& glyphs, TileScan& out,
               const std::function<void(int zoom, const MapSegmentGL&)>& onTile = {});

}  // namespace citykit
