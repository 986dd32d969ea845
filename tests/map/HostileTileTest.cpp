// Broken and hostile map blobs: whatever the bytes, a tile decodes to arrays that are safe to hand
// to GL and to the hit test, and a broken record or layer costs only itself.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include <functional>

#include "citykit/MapBlobEncoder.h"
#include "map/MapTestSupport.h"
#include "map/TileDecoder.h"
#include "platform/base/Log.h"

using namespace citykit;

namespace {

// Builds a sample vertex at (x, y); every vertex in the sample shares the same four remaining
// constructor values.
MapVertex mv(float x, float y) { return MapVertex(Vec2{x, y}, 90, 90, 90, 255); }

// Holds the three source structures, each encoded into one of the three blobs that LoadSegment
// takes.
struct Sample {
  TileRoads roads;
  TileStatic statics;
  TileHouses houses;
};

// One tile with something of every kind.
Sample sample() {
  Sample s;
  s.roads.roads = {{.id = 1, .lineOffset = 0, .lineCount = 2}, {.id = 2, .group = 3, .lineOffset = 4, .lineCount = 1}};
  s.roads.stops = {{.type = 0, .guid = 5, .x = 10, .y = 10}, {.type = 3, .guid = 6, .x = 20, .y = 30}};
  // The middle label has no text, so the static letter count is 6 for "Ленина" plus 4 for "Парк",
  // giving the 10 checked below.
  s.statics.labels = {{.x = 50, .y = 50, .text = "Ленина", .angle = 30}, {.x = 9, .y = 9}, {.x = 80, .y = 80, .text = "Парк"}};
  LayerRecord park{.type = 0, .verts = {mv(0, 0), mv(100, 0), mv(0, 100)}, .indices = {0, 1, 2}};
  LayerRecord roads{.type = 1, .lineKind = 2, .verts = {mv(0, 5), mv(50, 5), mv(100, 5), mv(100, 60)},
                    .indices = {0, 1, 1, 2, 2, 3}};
  LayerRecord rail{.type = 1, .lineKind = 1, .verts = {mv(0, 200), mv(300, 200)}, .indices = {0, 1}};
  // The fourth layer is empty, yet the whole-sample test still counts four layers.
  s.statics.layers = {park, roads, rail, {.type = 4}};
  // Eight vertices zigzag between y 0 and y 10 at x 0, 10, …, 70; the twelve indices below make
  // two pairs of triangles over them.
  for (int i = 0; i < 8; ++i) s.houses.verts.push_back(Vec2{float(i * 10), float(i % 2) * 10});
  s.houses.indices = {0, 1, 2, 1, 2, 3, 4, 5, 6, 5, 6, 7};
  // The third ring overlaps the first two and is the only record without an id; stats count all
  // three houses while the tile holds two. House labels "1" and "2к1" give the four letters
  // checked below.
  s.houses.houses = {{.polyOffset = 0, .polyCount = 4, .rgb = {1, 2, 3}, .hasId = true, .id = 10, .group = 4, .text = "1", .cx = 5, .cy = 5},
                     {.polyOffset = 4, .polyCount = 4, .rgb = {4, 5, 6}, .hasId = true, .id = 11, .text = "2к1", .cx = 45, .cy = 5},
                     {.polyOffset = 2, .polyCount = 2, .rgb = {7, 8, 9}}};
  return s;
}

struct Decoded {
  // The tile lives on the heap, so moving a Decoded out of load keeps the same tile object.
  std::unique_ptr<MapSegmentGL> tile = std::make_unique<MapSegmentGL>();
  TileStats stats;
};

// The glyph set is built once and reused by every load; the key "7-3" is what each problem line in
// the log names.
Decoded load(const Blob& h, const Blob& st, const Blob& r) {
  static const FontGlyphs glyphs = maptest::gridGlyphs();
  Decoded d;
  d.tile->key = "7-3";
  d.stats = LoadSegment(*d.tile, h, st, r, glyphs);
  return d;
}

Decoded load(const Sample& s) { return load(encodeTileHouses(s.houses), encodeTileStatic(s.statics), encodeTileRoads(s.roads)); }

}  // namespace

TEST(HostileTile, TheSampleItselfDecodesWhole) {
  Decoded d = load(sample());
  EXPECT_EQ(d.stats.dropped, 0) << d.stats.firstProblem;
  EXPECT_EQ(d.stats.roads, 2);
  EXPECT_EQ(d.stats.stops, 2);
  EXPECT_EQ(d.stats.layers, 4);
  EXPECT_EQ(d.stats.houses, 3);
  EXPECT_EQ(d.tile->houses.size(), 2u);
  EXPECT_EQ(d.tile->StaticLetterCount, 10);
  EXPECT_EQ(d.tile->LetterCount, 4);
  maptest::expectSound(*d.tile);
}

TEST(HostileTile, BrokenPiecesCostOnlyThemselves) {
  struct Case {
    const char* name;
    std::function<void(Sample&)> breakIt;
    // A value of -1 turns off the exact check: dropped is then only required to be above zero, and
    // roads is not checked.
    int dropped, roads, stops, layers, houses;
  };
  // Each row gives expected counts after the break. For example, losing the road layer costs the
  // layer and both roads, so 3 are dropped and 0 roads remain. A bad house vertex section costs
  // the vertices, the indices and all three rings, so 5 are dropped.
  const Case cases[] = {
      {"layer vertices not whole", [](Sample& s) { s.statics.layers[0].vertBytes = 13; }, 1, 2, 2, 3, 3},
      {"layer index beyond vertices", [](Sample& s) { s.statics.layers[0].indices = {0, 1, 3}; }, 1, 2, 2, 3, 3},
      // The road layer gone takes its roads with it.
      {"road layer index beyond vertices", [](Sample& s) { s.statics.layers[1].indices[5] = 4; }, 3, 0, 2, 3, 3},
      {"layer longer than the blob", [](Sample& s) { s.statics.layers[2].indexBytes = 0xFFFFFFF0u; }, 1, 2, 2, 2, 3},
      {"layer count beyond the data", [](Sample& s) { s.statics.layerCount = 100; }, 1, 2, 2, 4, 3},
      {"negative label size", [](Sample& s) { s.statics.labels[1].textBytes = -3; }, 3, 0, 2, 0, 3},
      {"label text not UTF-8", [](Sample& s) { s.statics.labels[2].text = "\xFF\xFE"; }, 1, 2, 2, 4, 3},
      {"house ring before the vertices", [](Sample& s) { s.houses.houses[0].polyOffset = -1; }, 1, 2, 2, 4, 2},
      {"house ring overflowing", [](Sample& s) {
         s.houses.houses[1].polyOffset = 0x7FFFFFFF;
         s.houses.houses[1].polyCount = 0x7FFFFFFF;
       }, 1, 2, 2, 4, 2},
      {"house count beyond the data", [](Sample& s) { s.houses.houseCount = 30000; }, 1, 2, 2, 4, 3},
      {"house index beyond vertices", [](Sample& s) { s.houses.indices[0] = 8; }, 1, 2, 2, 4, 3},
      // Without vertices the indices and every ring go too.
      {"house vertices not whole", [](Sample& s) { s.houses.vertBytes = 60; }, 5, 2, 2, 4, 0},
      {"house label size negative", [](Sample& s) { s.houses.houses[1].textBytes = -1; }, 1, 2, 2, 4, 1},
      {"stop section not whole", [](Sample& s) { s.roads.stopBytes = 20; }, 1, 2, 1, 4, 3},
      // The stop section is read as roads: whatever of that lands inside the road layer stays.
      {"road section longer than the blob", [](Sample& s) { s.roads.roadBytes = 1000; }, -1, -1, 0, 4, 3},
      {"road beyond the road layer", [](Sample& s) { s.roads.roads[1].lineOffset = 5; }, 1, 1, 2, 4, 3},
      {"road with negative count", [](Sample& s) { s.roads.roads[0].lineCount = -1; }, 1, 1, 2, 4, 3},
  };
  platform::LogCapture log;
  for (const Case& c : cases) {
    // A fresh sample for each case, so one case's break never carries into the next.
    Sample s = sample();
    c.breakIt(s);
    Decoded d = load(s);
    SCOPED_TRACE(c.name);
    if (c.dropped >= 0) {
      EXPECT_EQ(d.stats.dropped, c.dropped) << d.stats.firstProblem;
    } else {
      EXPECT_GT(d.stats.dropped, 0);
    }
    if (c.roads >= 0) {
      EXPECT_EQ(d.stats.roads, c.roads);
    }
    EXPECT_EQ(d.stats.stops, c.stops);
    EXPECT_EQ(d.stats.layers, c.layers);
    EXPECT_EQ(d.stats.houses, c.houses);
    maptest::expectSound(*d.tile);
  }
  // The number of matching log lines must equal the number of cases, so even a case that drops
  // five pieces logs once.
  EXPECT_EQ(log.count("Map tile 7-3"), std::size(cases));
}

// Every prefix of every blob, and every byte turned into a large or negative value: nothing is
// read out of bounds (the sanitizer build checks that) and the tile stays sound.
TEST(HostileTile, TruncationAndOversizedFieldSweep) {
  Sample s = sample();
  // The order is houses, static, roads, matching load's parameters, so parts[which] below replaces
  // exactly the blob being swept.
  const Blob blobs[3] = {encodeTileHouses(s.houses), encodeTileStatic(s.statics), encodeTileRoads(s.roads)};
  platform::LogCapture quiet;
  int decoded = 0;
  for (int which = 0; which < 3; ++which) {
    // Decodes with only the swept blob replaced and the other two whole. It checks the tile and
    // counts the decode.
    auto with = [&](const Blob& b) {
      Blob parts[3] = {blobs[0], blobs[1], blobs[2]};
      parts[which] = b;
      Decoded d = load(parts[0], parts[1], parts[2]);
      maptest::expectSound(*d.tile);
      ++decoded;
      return d.stats;
    };
    const Blob& full = blobs[which];
    for (size_t n = 0; n < full.size(); ++n) {
      // A prefix of n bytes. At n = 0 the blob is empty, and nothing is required of dropped then.
      TileStats st = with(Blob(full.begin(), full.begin() + long(n)));
      if (n > 0) {
        EXPECT_GT(st.dropped, 0) << "blob " << which << " cut at " << n;
      }
      // Stops the sweep at the first fatal failure instead of repeating it for every remaining
      // byte.
      if (HasFatalFailure()) return;
    }
    for (size_t i = 0; i < full.size(); ++i) {
      // Overwrites each byte with a high, a mid and a sign-bit value in turn, to cover large and
      // negative fields.
      for (uint8_t v : {uint8_t(0xFF), uint8_t(0x7F), uint8_t(0x80)}) {
        Blob b = full;
        b[i] = v;
        with(b);
        if (HasFatalFailure()) return;
      }
    }
  }
  // Guards against a sweep that silently ran over almost nothing.
  EXPECT_GT(decoded, 1000);

  // The street blob likewise: what comes back indexes only its own vertices.
  Blob street = encodeStreetLines({.verts = {Vec2{0, 0}, Vec2{10, 0}, Vec2{10, 10}}, .indices = {0, 1, 1, 2}});
  // Anything that does decode must have one index per counted line and only indices below its own
  // vertex count.
  auto check = [](const Blob& b) {
    if (auto rd = DecodeRoadInfo(b)) {
      EXPECT_EQ(size_t(rd->SelectedStreetLineCount), rd->SelectedStreetIndices.size());
      for (uint16_t i : rd->SelectedStreetIndices) EXPECT_LT(i, rd->SelectedStreetVerts.size());
    }
  };
  for (size_t n = 0; n < street.size(); ++n) {
    // Every strict prefix of the street blob, the empty one included, must fail to decode.
    EXPECT_FALSE(DecodeRoadInfo(Blob(street.begin(), street.begin() + long(n)))) << "cut at " << n;
    for (uint8_t v : {uint8_t(0xFF), uint8_t(0x7F), uint8_t(0x80)}) {
      Blob b = street;
      b[n] = v;
      check(b);
    }
  }
}
