/*
 * Walks every MapTiles row in zoom-then-position order, decodes its house, static and road blobs
 * into a MapSegmentGL, and adds that tile's stats to its zoom level's totals and to the overall
 * totals. It then reads every RoadInfo row and counts the ones whose blob fails to decode. Both
 * queries reuse one statement handle, so the first statement is finalized before the second is
 * prepared.
 */
#include "citykit/MapTileScan.h"

#include <sqlite3.h>

#include "core/SQDB.h"
#include "platform/base/Log.h"

namespace citykit {

namespace {
// An SQL NULL or a zero-length value comes back as an empty span, so the decoders never get a null
// pointer paired with a size.
BlobSpan column(sqlite3_stmt* st, int col) {
  const void* p = sqlite3_column_blob(st, col);
  int n = sqlite3_column_bytes(st, col);
  if (!p || n <= 0) return {};
  return BlobSpan(static_cast<const uint8_t*>(p), size_t(n));
}
}  // namespace

bool scanTiles(SQDB& db, const FontGlyphs& glyphs, TileScan& out,
               const std::function<void(int zoom, const MapSegmentGL&)>& onTile) {
  if (!db.db()) return false;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db.db(), "SELECT zoom, pos, HouseData, StaticData, RoadData FROM MapTiles ORDER BY zoom, pos",
                         -1, &st, nullptr) != SQLITE_OK) {
    platform::Log("cannot read MapTiles: %s", sqlite3_errmsg(db.db()));
    return false;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    int zoom = sqlite3_column_int(st, 0), pos = sqlite3_column_int(st, 1);
    MapSegmentGL tile;
    tile.pos = pos;
    tile.Zoom = zoom;
    tile.key = SegmentKey(pos, zoom);
    BlobSpan h = column(st, 2), s = column(st, 3), r = column(st, 4);
    // Bytes are counted before decoding, so a tile whose blobs fail to decode still adds to the
    // total.
    out.bytes += h.size() + s.size() + r.size();
    TileStats stats = LoadSegment(tile, h, s, r, glyphs);
    out.levels[zoom].add(stats);
    out.all.add(stats);
    if (onTile) onTile(zoom, tile);
  }
  sqlite3_finalize(st);

  if (sqlite3_prepare_v2(db.db(), "SELECT RoadData FROM RoadInfo", -1, &st, nullptr) != SQLITE_OK) {
    platform::Log("cannot read RoadInfo: %s", sqlite3_errmsg(db.db()));
    return false;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    BlobSpan b = column(st, 0);
    out.bytes += b.size();
    ++out.streets;
    if (!DecodeRoadInfo(b)) ++out.streetsDropped;
  }
  sqlite3_finalize(st);
  return true;
}

}  // namespace citykit
