/*
 * Serialises map tiles into byte blobs through BlobWriter. Records write their fields in a fixed
 * order. The optional override fields replace only a written count or byte length, never the data
 * itself, so a blob can claim more or fewer items than it holds. Road and stop sections are built
 * in writers of their own so that each can be preceded by its byte size.
 */
#include "citykit/MapBlobEncoder.h"

#include <cstring>

namespace citykit {

// Appends the bytes exactly as they lie in memory, so arrays go out in the host's layout.
void BlobWriter::raw(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out_.insert(out_.end(), b, b + n);
}

namespace {
// A count below the data's size writes only that many bytes of it (a consistent record that is not
// whole records); a count above it writes all the data (the count claims more than there is).
template <typename T>
void array(BlobWriter& w, const std::vector<T>& v, std::optional<uint32_t> bytesOverride) {
  // For 10 floats (40 bytes): no override writes 40 and 40 bytes; override 12 writes 12 and 12
  // bytes; override 100 writes 100 but only 40 bytes.
  size_t bytes = v.size() * sizeof(T);
  w.u32(bytesOverride.value_or(uint32_t(bytes)));
  if (bytesOverride && *bytesOverride < bytes) bytes = *bytesOverride;
  w.raw(v.data(), bytes);
}
}  // namespace

Blob encodeTileRoads(const TileRoads& t) {
  BlobWriter roads;
  for (const RoadRecord& r : t.roads) {
    roads.i32(r.id);
    roads.u8(r.group ? 1 : 0);
    if (r.group) roads.i32(*r.group);
    roads.i16(r.lineOffset);
    roads.i16(r.lineCount);
  }
  BlobWriter stops;
  for (const StopRecord& s : t.stops) {
    stops.u8(s.type);
    stops.i32(s.guid);
    stops.f32(s.x);
    stops.f32(s.y);
  }
  BlobWriter w;
  // roadBytes and stopBytes replace only the length prefix; every road and stop byte is still
  // written.
  w.u32(t.roadBytes.value_or(uint32_t(roads.size())));
  w.raw(roads.blob().data(), roads.size());
  w.u32(t.stopBytes.value_or(uint32_t(stops.size())));
  w.raw(stops.blob().data(), stops.size());
  return std::move(w.blob());
}

Blob encodeTileStatic(const TileStatic& t) {
  BlobWriter w;
  // labelCount changes only the written count; every label is still written.
  w.i32(t.labelCount.value_or(int32_t(t.labels.size())));
  for (const LabelRecord& l : t.labels) {
    w.f32(l.x);
    w.f32(l.y);
    int16_t n = l.textBytes.value_or(int16_t(l.text.size()));
    w.i16(n);
    // A label with empty text and length 0 ends after the length, with no text and no angle. Empty
    // text with a nonzero override still writes the angle.
    if (l.text.empty() && n == 0) continue;
    w.bytes(l.text);
    w.i16(l.angle);
  }
  w.i8(t.layerCount.value_or(int8_t(t.layers.size())));
  for (const LayerRecord& l : t.layers) {
    w.u8(l.type);
    // A layer of any other type writes only its type byte.
    if (l.type == 0) {
      array(w, l.verts, l.vertBytes);
      array(w, l.indices, l.indexBytes);
    } else if (l.type == 1) {
      w.u8(l.lineKind);
      array(w, l.verts, l.vertBytes);
      array(w, l.indices, l.indexBytes);
    }
  }
  return std::move(w.blob());
}

Blob encodeTileHouses(const TileHouses& t) {
  BlobWriter w;
  array(w, t.verts, t.vertBytes);
  array(w, t.indices, t.indexBytes);
  w.i16(t.houseCount.value_or(int16_t(t.houses.size())));
  for (const HouseRecord& h : t.houses) {
    w.i32(h.polyOffset);
    w.i32(h.polyCount);
    w.u8(h.rgb[0]);
    w.u8(h.rgb[1]);
    w.u8(h.rgb[2]);
    w.u8(h.hasId ? 1 : 0);
    // A house without an id ends after its colour and flag; an empty text with length 0 also
    // leaves out the centre.
    if (!h.hasId) continue;
    w.i32(h.id);
    w.u8(h.group ? 1 : 0);
    if (h.group) w.i32(*h.group);
    int16_t n = h.textBytes.value_or(int16_t(h.text.size()));
    w.i16(n);
    if (h.text.empty() && n == 0) continue;
    w.bytes(h.text);
    w.f32(h.cx);
    w.f32(h.cy);
  }
  return std::move(w.blob());
}

Blob encodeStreetLines(const StreetLines& s) {
  BlobWriter w;
  array(w, s.verts, s.vertBytes);
  array(w, s.indices, s.indexBytes);
  return std::move(w.blob());
}

}  // namespace citykit
