/*
 * Turns the three blobs of a MapTiles row into a MapSegmentGL, checking each length read against
 * the bytes left before it sizes or indexes a vector. LoadSegment decodes roads first, then
 * StaticData's labels and layers, then the houses, and only then runs CheckTileRoads, because a
 * road's segments point into the road layer that StaticData supplies. All decoders share one
 * TileStats: each broken record goes through drop, which keeps the first problem's text for the
 * single log line LoadSegment writes. DecodeRoadInfo reads a separate blob the same way but with
 * stats of its own.
 */
#include "map/TileDecoder.h"

#include <algorithm>

#include "core/SQDB.h"
#include "map/ByteReader.h"
#include "map/LabelBuffer.h"
#include "map/RailwayDashes.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"

// Only the first drop sets firstProblem, so the text logged is the earliest problem, not the
// latest.
void TileStats::drop(const char* what) {
  if (dropped == 0) firstProblem = what;
  ++dropped;
}

// The sum's first problem stays this one's if it already has one; otherwise it takes o's. Example:
// 0 dropped here, o with 2 dropped and "x" gives 2 dropped and "x".
void TileStats::add(const TileStats& o) {
  if (dropped == 0 && o.dropped != 0) firstProblem = o.firstProblem;
  tiles += o.tiles;
  houses += o.houses;
  roads += o.roads;
  stops += o.stops;
  labels += o.labels;
  layers += o.layers;
  letters += o.letters;
  dropped += o.dropped;
}

// Position comes first: pos 17 at zoom 3 gives "17-3".
std::string SegmentKey(int pos, int zoom) { return platform::format("%d-%d", pos, zoom); }

namespace {

// Truncated means nothing after it in the blob can be found; Broken means the section's bytes were
// passed over, so the next section is still found.
enum class Section { Ok, Broken, Truncated };

// A u32 byte count followed by that many bytes of T. Truncated: the count does not fit in what is
// left (nothing after it can be found). Broken: not whole records (the bytes are skipped).
template <typename T>
Section readArray(ByteReader& r, std::vector<T>& out) {
  out.clear();
  uint32_t bytes = 0;
  if (!r.read(bytes)) return Section::Truncated;
  const uint8_t* p = nullptr;
  if (!r.view(bytes, p)) {
    // The rest of the blob is skipped, so any later read from this reader finds nothing left
    // rather than reading from the middle of the bad section.
    r.skip(r.left());
    return Section::Truncated;
  }
  // Example: 10 bytes of 4-byte records is Broken, and out stays empty because it was cleared
  // first.
  if (bytes % sizeof(T) != 0) return Section::Broken;
  out.resize(bytes / sizeof(T));
  if (bytes) std::memcpy(static_cast<void*>(out.data()), p, bytes);
  return Section::Ok;
}

// Finds the largest index. An empty list passes against any count, even 0. Example: {0, 3, 2}
// against 3 vertices gives top 3, which is not below 3, so false.
bool indicesBelow(const std::vector<uint16_t>& idx, size_t count) {
  if (idx.empty()) return true;
  uint16_t top = 0;
  for (uint16_t i : idx) top = std::max(top, i);
  return top < count;
}

// A text field: i16 byte count then UTF-8. Returns false when the record cannot go on (negative or
// oversized count). `text` is the raw bytes; `bytes` 0 means no text.
bool readText(ByteReader& r, int16_t& bytes, std::string_view& text) {
  // A negative i16 count is refused here, before the cast to size_t would turn it into a huge
  // length.
  if (!r.read(bytes) || bytes < 0) return false;
  const uint8_t* p = nullptr;
  if (!r.view(size_t(bytes), p)) return false;
  text = std::string_view(reinterpret_cast<const char*>(p), size_t(bytes));
  return true;
}

// BuildTextBuffer reports through leftOut how many labels did not fit; each one is a separate
// drop. The letters laid out are added to the stats and returned.
int layOut(const FontGlyphs& glyphs, const std::vector<const house*>& labels, std::vector<TextVertex>& verts,
           std::vector<uint16_t>& idx, TileStats& stats) {
  int leftOut = 0;
  int letters = BuildTextBuffer(glyphs, labels, verts, idx, &leftOut);
  for (int i = 0; i < leftOut; ++i) stats.drop("label beyond the letter limit of a tile");
  stats.letters += letters;
  return letters;
}

}  // namespace

void DecodeTileRoads(MapSegmentGL& tile, BlobSpan blob, TileStats& stats) {
  ByteReader r(blob);
  uint32_t roadBytes = 0;
  if (!r.read(roadBytes)) return stats.drop("road section size missing");
  // When the declared size overruns the blob, the end is clamped and the roads that fit are still
  // read.
  size_t sectionEnd = r.pos() + roadBytes;
  if (roadBytes > r.left()) {
    stats.drop("road section longer than the blob");
    sectionEnd = r.pos() + r.left();
  }
  while (r.pos() < sectionEnd) {
    road rd;
    uint8_t grouped = 0;
    // The group id is present only when the grouped byte is non-zero, so records have two lengths.
    bool ok = r.read(rd.RoadId) && r.read(grouped) && (!grouped || r.read(rd.RoadGroupId)) && r.read(rd.LineOffset) &&
              r.read(rd.LineCount);
    // A record crossing the section end is discarded and reading stops, since where the next
    // record would begin is not known.
    if (!ok || r.pos() > sectionEnd) {
      stats.drop("road record cut off by its section");
      break;
    }
    tile.roads.push_back(rd);
  }
  // The stop section starts where the road section says it ends.
  ByteReader s(blob.subspan(std::min(sectionEnd, blob.size())));
  uint32_t stopBytes = 0;
  if (!s.read(stopBytes)) return stats.drop("stop section size missing");
  size_t bytes = stopBytes;
  if (bytes > s.left()) {
    stats.drop("stop section longer than the blob");
    bytes = s.left();
  }
  // One stop is a u8 type, an i32 guid and two floats: 1 + 4 + 4 + 4 bytes. Example: 30 bytes
  // gives a drop, n = 2, and the last 4 bytes are ignored.
  constexpr size_t kStop = 13;
  if (bytes % kStop != 0) stats.drop("stop section not whole records");
  size_t n = bytes / kStop;
  tile.stations.reserve(tile.stations.size() + n);
  for (size_t i = 0; i < n; ++i) {
    station st;
    // These reads are unchecked because n whole records fit within what is left.
    s.read(st.type);
    s.read(st.guid);
    s.read(st.x);
    s.read(st.y);
    tile.stations.push_back(st);
  }
  stats.stops += int(n);
}

void DecodeTileStatic(MapSegmentGL& tile, BlobSpan blob, const FontGlyphs& glyphs, TileStats& stats) {
  ByteReader r(blob);
  int32_t labelCount = 0;
  if (!r.read(labelCount)) return stats.drop("label count missing");
  std::vector<house> labels;
  bool intact = true;
  std::u16string scratch;
  // A negative count runs no iterations.
  for (int32_t i = 0; i < labelCount; ++i) {
    house h;
    int16_t bytes = 0;
    std::string_view text;
    // The angle follows only a non-empty text.
    if (!r.read(h.Center.x) || !r.read(h.Center.y) || !readText(r, bytes, text) ||
        (bytes != 0 && !r.read(h.angle))) {
      stats.drop("label record cut off or corrupt");
      intact = false;
      break;
    }
    if (bytes == 0) continue;  // an empty record carries nothing
    if (!DecodeLabelText(text, scratch)) {
      stats.drop("label text is not UTF-8");
      continue;
    }
    h.Text.assign(text);
    labels.push_back(std::move(h));
  }
  if (labelCount > 0) {
    std::vector<const house*> order;
    order.reserve(labels.size());
    for (const house& h : labels) order.push_back(&h);
    tile.StaticLetterCount = layOut(glyphs, order, tile.StaticText, tile.StaticTextIndices, stats);
    stats.labels += int(labels.size());
  }
  // Past a broken label the layers cannot be found.
  if (!intact) return;

  // The count is an i8: negative gives no layers, and at most 127 are read.
  int8_t layerCount = 0;
  if (!r.read(layerCount)) return stats.drop("layer count missing");
  for (int i = 0; i < layerCount; ++i) {
    auto layer = std::make_unique<MapLayer>();
    uint8_t type = 0;
    if (!r.read(type)) return stats.drop("layer record cut off");
    layer->type = int8_t(type);
    if (type == MapLayer::kPolygons) {
      Section v = readArray(r, layer->StaticVerts);
      // After truncated vertices the index count cannot be found, so it is not read.
      Section x = v == Section::Truncated ? Section::Truncated : readArray(r, layer->StaticIndices);
      // A cut-off layer ends the blob; layers already pushed stay in the tile.
      if (v == Section::Truncated || x == Section::Truncated) return stats.drop("polygon layer cut off");
      // A Broken array had its bytes passed over, so this layer is skipped and the next one is
      // still read.
      if (v != Section::Ok || x != Section::Ok) {
        stats.drop("polygon layer not whole records");
        continue;
      }
      if (!indicesBelow(layer->StaticIndices, layer->StaticVerts.size())) {
        stats.drop("polygon layer index beyond its vertices");
        continue;
      }
      layer->StaticCount = int32_t(layer->StaticIndices.size());
    } else if (type == MapLayer::kLines) {
      uint8_t kind = 0;
      if (!r.read(kind)) return stats.drop("line layer cut off");
      layer->LayerType = int8_t(kind);
      Section v = readArray(r, layer->LineVerts);
      Section x = v == Section::Truncated ? Section::Truncated : readArray(r, layer->LineIndices);
      if (v == Section::Truncated || x == Section::Truncated) return stats.drop("line layer cut off");
      if (v != Section::Ok || x != Section::Ok) {
        stats.drop("line layer not whole records");
        continue;
      }
      if (!indicesBelow(layer->LineIndices, layer->LineVerts.size())) {
        stats.drop("line layer index beyond its vertices");
        continue;
      }
      layer->LineCount = int32_t(layer->LineIndices.size());
      // When the dashes fail, the layer is still kept and only a drop is counted.
      if (layer->LayerType == MapLayer::kRailway && !BuildTrainDashes(*layer))
        stats.drop("railway dashes cut at the point limit");
    }
    // A layer of any other type is kept with only its type set. With several road-line layers, the
    // last one becomes RoadLayer; the pointer stays valid because the layer lives on the heap
    // under StaticData.
    if (layer->type == MapLayer::kLines && layer->LayerType == MapLayer::kRoads) tile.RoadLayer = layer.get();
    tile.StaticData.push_back(std::move(layer));
    ++stats.layers;
  }
}

void DecodeTileHouses(MapSegmentGL& tile, BlobSpan blob, const FontGlyphs& glyphs, TileStats& stats) {
  ByteReader r(blob);
  Section v = readArray(r, tile.HouseVerts);
  if (v == Section::Broken) {
    stats.drop("house vertices not whole records");
    tile.HouseVerts.clear();
  }
  // Four colour bytes per vertex, all zero until a house colours its ring; vertices that no house
  // claims keep alpha 0.
  tile.HouseColor.assign(tile.HouseVerts.size() * 4, 0);
  if (v == Section::Truncated) {
    tile.HouseVerts.clear();
    tile.HouseColor.clear();
    return stats.drop("house vertices cut off");
  }
  Section x = readArray(r, tile.indices);
  // Bad indices are cleared, but house records are still read unless the index section was
  // truncated.
  if (x != Section::Ok || !indicesBelow(tile.indices, tile.HouseVerts.size())) {
    stats.drop(x == Section::Ok ? "house index beyond the vertices" : "house indices broken");
    tile.indices.clear();
  }
  tile.co = int32_t(tile.indices.size());
  if (x == Section::Truncated) return;

  int16_t count = 0;
  if (!r.read(count)) return stats.drop("house count missing");
  std::u16string scratch;
  for (int i = 0; i < count; ++i) {
    auto h = std::make_shared<house>();
    uint8_t hasId = 0, grouped = 0;
    int16_t bytes = 0;
    std::string_view text;
    // When hasId is zero the record ends at the flag: no id, no group and no text.
    bool ok = r.read(h->PolyOffset) && r.read(h->PolyCount) && r.read(h->HouseColor) && r.read(hasId);
    if (ok && hasId) {
      ok = r.read(h->houseId) && r.read(grouped) && (!grouped || r.read(h->houseGroupId)) && readText(r, bytes, text) &&
           (bytes == 0 || (r.read(h->Center.x) && r.read(h->Center.y)));
    }
    // A cut-off record returns before the house labels are laid out, so the tile gets no house
    // text.
    if (!ok) return stats.drop("house record cut off or corrupt");
    int64_t first = h->PolyOffset, n = h->PolyCount;
    // The sum is taken in 64 bits so that an offset near the i32 maximum plus a count cannot wrap
    // into range.
    if (first < 0 || n < 0 || first + n > int64_t(tile.HouseVerts.size())) {
      stats.drop("house ring beyond the vertices");
      continue;
    }
    if (bytes > 0) {
      if (DecodeLabelText(text, scratch))
        h->Text.assign(text);
      else
        stats.drop("house label is not UTF-8");
    }
    h->ParentSegment = &tile;
    // Each vertex of the ring takes this house's colour with alpha 255; where rings overlap, the
    // later house's colour wins.
    for (int64_t k = first; k < first + n; ++k) {
      uint8_t* c = &tile.HouseColor[size_t(k) * 4];
      c[0] = h->HouseColor[0];
      c[1] = h->HouseColor[1];
      c[2] = h->HouseColor[2];
      c[3] = 255;
    }
    if (grouped) tile.GrHouses[h->houseGroupId].push_back(h);
    // A later house with the same id replaces the earlier one, label included.
    if (h->houseId != 0) tile.houses[h->houseId] = h;
    ++stats.houses;
  }

  // Labels come from tile.houses in the map's order, and only the non-empty ones.
  std::vector<const house*> order;
  order.reserve(tile.houses.size());
  for (const auto& [id, h] : tile.houses)
    if (!h->Text.empty()) order.push_back(h.get());
  tile.LetterCount = layOut(glyphs, order, tile.TextVerts, tile.TextIndices, stats);
  stats.labels += int(order.size());
}

void CheckTileRoads(MapSegmentGL& tile, TileStats& stats) {
  size_t limit = tile.RoadLayer ? tile.RoadLayer->LineIndices.size() : 0;
  auto outside = [&](const road& rd) {
    // A road uses LineCount index pairs from LineOffset. Example: offset 10 and count 5 need 20
    // entries in LineIndices.
    int64_t end = int64_t(rd.LineOffset) + 2 * int64_t(rd.LineCount);
    return rd.LineOffset < 0 || rd.LineCount < 0 || end > int64_t(limit);
  };
  size_t before = tile.roads.size();
  std::erase_if(tile.roads, outside);
  // The number erased, before minus after, gives one drop per road.
  for (size_t i = tile.roads.size(); i < before; ++i)
    stats.drop(tile.RoadLayer ? "road beyond the road layer" : "road without a road layer");
  stats.roads += int(tile.roads.size());
}

TileStats LoadSegment(MapSegmentGL& tile, BlobSpan houseData, BlobSpan staticData, BlobSpan roadData,
                      const FontGlyphs& glyphs) {
  TileStats stats;
  stats.tiles = 1;
  // The tile is marked as holding data even when every blob is empty or broken.
  tile.empty = false;
  if (!roadData.empty()) DecodeTileRoads(tile, roadData, stats);
  if (!staticData.empty()) DecodeTileStatic(tile, staticData, glyphs, stats);
  if (!houseData.empty()) DecodeTileHouses(tile, houseData, glyphs, stats);
  // This always runs, even with no RoadData, since roads can only be checked once the layers are
  // known.
  CheckTileRoads(tile, stats);
  if (stats.dropped)
    platform::Log("Map tile %s: %d broken record(s) dropped, first: %s", tile.key.c_str(), stats.dropped,
                  stats.firstProblem.c_str());
  return stats;
}

bool QuerySegment(SQDB& db, int zoom, int pos, MapSegmentGL& tile, const FontGlyphs& glyphs, TileStats* stats) {
  // Only the first row is used; ?1 binds zoom and ?2 binds pos.
  auto rows = db.resultsOfQuery("SELECT HouseData, StaticData, RoadData FROM MapTiles WHERE zoom = ?1 AND pos = ?2",
                                {Value(zoom), Value(pos)});
  if (rows.empty()) return false;
  const auto& row = rows.front();
  auto blob = [&](const char* col) { return BlobSpan(platform::lookup(row, col).bytes()); };
  TileStats s = LoadSegment(tile, blob("HouseData"), blob("StaticData"), blob("RoadData"), glyphs);
  if (stats) stats->add(s);
  return true;
}

std::unique_ptr<RoadData> DecodeRoadInfo(BlobSpan blob, TileStats* stats) {
  if (blob.empty()) return nullptr;
  // Local stats mean the null result depends only on this blob, while the caller's totals still
  // get its drops.
  TileStats local;
  auto rd = std::make_unique<RoadData>();
  ByteReader r(blob);
  Section v = readArray(r, rd->SelectedStreetVerts);
  Section x = v == Section::Truncated ? Section::Truncated : readArray(r, rd->SelectedStreetIndices);
  if (v != Section::Ok || x != Section::Ok)
    local.drop("street lines cut off or not whole records");
  else if (!indicesBelow(rd->SelectedStreetIndices, rd->SelectedStreetVerts.size()))
    local.drop("street index beyond its vertices");
  if (stats) stats->add(local);
  if (local.dropped) {
    platform::Log("RoadInfo blob dropped: %s", local.firstProblem.c_str());
    return nullptr;
  }
  // The line count is set only once both arrays are known to be good.
  rd->SelectedStreetLineCount = int32_t(rd->SelectedStreetIndices.size());
  return rd;
}
