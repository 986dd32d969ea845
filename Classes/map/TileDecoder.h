#pragma once
// Decoders of the map blobs: the three blobs of a MapTiles row (RoadData, StaticData, HouseData)
// into a MapSegmentGL, and a RoadInfo.RoadData blob into a RoadData.
//
// Every length and offset read from a blob is checked before it sizes or indexes anything: byte
// counts must fit in what is left and be whole records, every u16 index is below its vertex count,
// a house's ring lies within the house vertices and a road's segments within the road layer. A
// broken record or layer is dropped (counted in TileStats and logged once per blob); the rest of
// the tile still loads.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "map/FontGlyphs.h"
#include "map/MapSegmentGL.h"
#include "map/RoadData.h"

class SQDB;

using BlobSpan = std::span<const uint8_t>;

struct TileStats {
  int tiles = 0;    // rows decoded
  int houses = 0;   // house records kept (drawn), with or without an id
  int roads = 0;
  int stops = 0;
  int labels = 0;   // free labels plus house-number labels laid out
  int layers = 0;
  int letters = 0;  // glyphs laid out
  int dropped = 0;  // records, layers and sections dropped as broken
  std::string firstProblem;

  void drop(const char* what);
  void add(const TileStats& other);
};

void DecodeTileRoads(MapSegmentGL& tile, BlobSpan blob, TileStats& stats);
void DecodeTileStatic(MapSegmentGL& tile, BlobSpan blob, const FontGlyphs& glyphs, TileStats& stats);
void DecodeTileHouses(MapSegmentGL& tile, BlobSpan blob, const FontGlyphs& glyphs, TileStats& stats);
// Drops roads whose segments do not lie within the tile's road layer (all of them without one).
// Roads come before the layers in a row, so this runs once the whole row is decoded.
void CheckTileRoads(MapSegmentGL& tile, TileStats& stats);

// Decodes one MapTiles row into `tile` (the caller set pos, Zoom and key): RoadData, StaticData,
// then HouseData, skipping empty blobs; marks the tile as holding data. Logs what was dropped.
TileStats LoadSegment(MapSegmentGL& tile, BlobSpan houseData, BlobSpan staticData, BlobSpan roadData,
                      const FontGlyphs& glyphs);

// Runs the tile query for (zoom, pos) on `db` and loads the first row into `tile`.
// False when there is no row: the tile stays empty.
bool QuerySegment(SQDB& db, int zoom, int pos, MapSegmentGL& tile, const FontGlyphs& glyphs,
                  TileStats* stats = nullptr);

// One RoadInfo row's lines (map units). Null when the blob is empty or broken (logged).
std::unique_ptr<RoadData> DecodeRoadInfo(BlobSpan blob, TileStats* stats = nullptr);

// The tile key "pos-zoom".
std::string SegmentKey(int pos, int zoom);
