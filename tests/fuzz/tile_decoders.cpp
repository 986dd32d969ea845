// libFuzzer harness over the map blob decoders (corpus: tests/fuzz/corpus/tile_decoders/). The input is one MapTiles row (three blobs, split by
// two u16 lengths at its front) and, whole, a RoadInfo blob. Whatever the bytes, the decoded tile must
// be safe to hand to GL and to the hit test; a violation aborts so the fuzzer keeps the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "map/TileDecoder.h"
#include "platform/base/Log.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

void checkSound(const MapSegmentGL& t) {
  for (uint16_t i : t.indices) require(i < t.HouseVerts.size());
  require(size_t(t.co) == t.indices.size());
  require(t.HouseColor.size() == t.HouseVerts.size() * 4);
  auto ringOk = [&](const house& h) {
    return h.PolyOffset >= 0 && h.PolyCount >= 0 && int64_t(h.PolyOffset) + h.PolyCount <= int64_t(t.HouseVerts.size());
  };
  for (const auto& [id, h] : t.houses) require(id != 0 && ringOk(*h) && h->ParentSegment == &t);
  for (const auto& [g, list] : t.GrHouses)
    for (const auto& h : list) require(ringOk(*h));
  require(t.TextVerts.size() == size_t(t.LetterCount) * 4 && t.TextIndices.size() == size_t(t.LetterCount) * 6);
  require(t.StaticText.size() == size_t(t.StaticLetterCount) * 4 &&
          t.StaticTextIndices.size() == size_t(t.StaticLetterCount) * 6);
  for (uint16_t i : t.TextIndices) require(i < t.TextVerts.size());
  for (uint16_t i : t.StaticTextIndices) require(i < t.StaticText.size());
  bool roadLayerFound = t.RoadLayer == nullptr;
  for (const auto& l : t.StaticData) {
    roadLayerFound |= l.get() == t.RoadLayer;
    require(size_t(l->LineCount) == l->LineIndices.size() && size_t(l->StaticCount) == l->StaticIndices.size() &&
            size_t(l->TrainCount) == l->TrainVerts.size());
    for (uint16_t i : l->LineIndices) require(i < l->LineVerts.size());
    for (uint16_t i : l->StaticIndices) require(i < l->StaticVerts.size());
  }
  require(roadLayerFound);
  size_t roadIdx = t.RoadLayer ? t.RoadLayer->LineIndices.size() : 0;
  for (const road& r : t.roads)
    require(r.LineOffset >= 0 && r.LineCount >= 0 && int64_t(r.LineOffset) + 2 * int64_t(r.LineCount) <= int64_t(roadIdx));
}

const FontGlyphs& glyphs() {
  static const FontGlyphs* g = [] {
    auto* f = new FontGlyphs;
    f->LoadFile(VELKOR_RESOURCE_DIR "/Font.txt");
    return f;
  }();
  return *g;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] {
    platform::setLogSink([](const std::string&) {});
    return true;
  }();
  (void)quiet;
  std::span<const uint8_t> all(data, size);
  if (auto rd = DecodeRoadInfo(all)) {
    for (uint16_t i : rd->SelectedStreetIndices) require(i < rd->SelectedStreetVerts.size());
    require(size_t(rd->SelectedStreetLineCount) == rd->SelectedStreetIndices.size());
  }
  if (size < 4) return 0;
  size_t a = size_t(data[0]) | size_t(data[1]) << 8, b = size_t(data[2]) | size_t(data[3]) << 8;
  std::span<const uint8_t> rest = all.subspan(4);
  a = std::min(a, rest.size());
  b = std::min(b, rest.size() - a);
  MapSegmentGL tile;
  LoadSegment(tile, rest.subspan(a + b), rest.subspan(a, b), rest.subspan(0, a), glyphs());
  checkSound(tile);
  return 0;
}
