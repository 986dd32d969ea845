// Records are written with designated initializers that leave the defaults of the rest.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <gtest/gtest.h>

#include "citykit/MapBlobEncoder.h"
#include "map/TileDecoder.h"
#include "map/MapTestSupport.h"
#include "platform/base/Log.h"

using namespace citykit;

namespace {

// A vertex at (x, y) with an opaque colour that defaults to 10, 20, 30.
MapVertex mv(float x, float y, uint8_t r = 10, uint8_t g = 20, uint8_t b = 30) { return MapVertex(Vec2{x, y}, r, g, b, 255); }

// A road layer (type 1, line kind 2) of four vertices joined into three segments by the index
// pairs 0-1, 1-2 and 2-3; y0 tells which layer a decoder kept.
LayerRecord roadLayer(float y0) {
  LayerRecord l;
  l.type = 1;
  l.lineKind = 2;
  l.verts = {mv(0, y0), mv(100, y0), mv(200, y0), mv(200, y0 + 50)};
  l.indices = {0, 1, 1, 2, 2, 3};
  return l;
}

}  // namespace

TEST(TileRoadsBlob, RecordSizesFollowTheGroupFlag) {
  struct Case {
    RoadRecord rec;
    size_t bytes;
    int32_t group;
  };
  // A road record takes nine bytes without a group and thirteen with one.
  const Case cases[] = {
      {{.id = 7, .lineOffset = 2, .lineCount = 3}, 9, 0},
      {{.id = 8, .group = 42, .lineOffset = 0, .lineCount = 1}, 13, 42},
      {{.id = -5, .group = 0, .lineOffset = 4, .lineCount = 0}, 13, 0},  // a flag with group 0 still carries the field
  };
  for (const Case& c : cases) {
    Blob b = encodeTileRoads({.roads = {c.rec}});
    // The blob holds a 4-byte road count, then the one record, then a 4-byte count for the empty
    // stop list.
    ASSERT_EQ(b.size(), 4 + c.bytes + 4);
    MapSegmentGL t;
    TileStats s;
    DecodeTileRoads(t, b, s);
    ASSERT_EQ(t.roads.size(), 1u);
    EXPECT_EQ(t.roads[0].RoadId, c.rec.id);
    EXPECT_EQ(t.roads[0].RoadGroupId, c.group);
    EXPECT_EQ(t.roads[0].LineOffset, c.rec.lineOffset);
    EXPECT_EQ(t.roads[0].LineCount, c.rec.lineCount);
    EXPECT_EQ(s.dropped, 0);
  }
}

TEST(TileRoadsBlob, StopsFollowTheRoadsInThirteenByteRecords) {
  TileRoads tr;
  tr.roads = {{.id = 1, .lineOffset = 0, .lineCount = 1}, {.id = 2, .group = 9, .lineOffset = 2, .lineCount = 1}};
  // Stop n gets guid 1000+n and x = 10.5*n, so each decoded stop can be matched to its index.
  for (uint8_t type = 0; type < 5; ++type) tr.stops.push_back({type, 1000 + type, 10.5f * type, 20.25f});
  Blob b = encodeTileRoads(tr);
  // The blob holds a 4-byte road count, 9 bytes for the ungrouped road, 13 for the grouped one, a
  // 4-byte stop count, then five 13-byte stops.
  EXPECT_EQ(b.size(), 4 + 9 + 13 + 4 + 5 * 13u);
  MapSegmentGL t;
  TileStats s;
  DecodeTileRoads(t, b, s);
  ASSERT_EQ(t.stations.size(), 5u);
  for (uint8_t type = 0; type < 5; ++type) {
    EXPECT_EQ(t.stations[type].type, type);
    EXPECT_EQ(t.stations[type].guid, 1000 + type);
    EXPECT_FLOAT_EQ(t.stations[type].x, 10.5f * type);
    EXPECT_FLOAT_EQ(t.stations[type].y, 20.25f);
  }
  EXPECT_EQ(s.stops, 5);
  EXPECT_EQ(s.dropped, 0);
}

TEST(TileStaticBlob, LabelsAreCountedInUtf16UnitsAndEmptyOnesDropped) {
  TileStatic ts;
  ts.labels = {{.x = 10, .y = 20},
                {.x = 30, .y = 40, .text = "ab"},
                {.x = 50, .y = 60, .text = "Ленина", .angle = 90},
                {.x = 1, .y = 2, .text = "\xF0\x9F\x9A\x8B"}};
  Blob b = encodeTileStatic(ts);
  // 4 count, 10 empty record, 8+2+2+2, 8+2+12+2, 8+2+4+2, 1 layer count.
  EXPECT_EQ(b.size(), 4 + 10 + 14 + 24 + 16 + 1u);
  MapSegmentGL t;
  TileStats s;
  DecodeTileStatic(t, b, maptest::gridGlyphs(), s);
  EXPECT_EQ(t.StaticLetterCount, 2 + 6 + 2);  // the emoji is a surrogate pair
  // Only the three labels with text are counted, and the empty one is skipped without counting as
  // dropped.
  EXPECT_EQ(s.labels, 3);
  EXPECT_EQ(s.dropped, 0);
  // The single trailing layer count is zero, so no layers are made.
  EXPECT_TRUE(t.StaticData.empty());
  maptest::expectSound(t);
}

TEST(TileStaticBlob, EveryLayerKindDecodesAndTheLastRoadLayerWins) {
  TileStatic ts;
  LayerRecord poly;
  poly.type = 0;
  poly.verts = {mv(0, 0, 1, 2, 3), mv(10, 0), mv(0, 10)};
  poly.indices = {0, 1, 2};
  LayerRecord rail;
  rail.type = 1;
  rail.lineKind = 1;
  rail.verts = {mv(0, 0), mv(7, 0), mv(15, 0)};
  rail.indices = {0, 1, 1, 2};
  LayerRecord plain = rail;
  plain.lineKind = 5;
  LayerRecord unknown;
  unknown.type = 9;  // only its type byte is written; the next layer follows at once
  // Six layers in this order; the unknown type still takes a slot, which is why index 3 is checked
  // for type 9.
  ts.layers = {poly, roadLayer(5), rail, unknown, plain, roadLayer(300)};
  Blob b = encodeTileStatic(ts);
  MapSegmentGL t;
  TileStats s;
  DecodeTileStatic(t, b, maptest::gridGlyphs(), s);
  ASSERT_EQ(t.StaticData.size(), 6u);
  EXPECT_EQ(s.dropped, 0);
  const MapLayer& p = *t.StaticData[0];
  EXPECT_EQ(p.type, 0);
  EXPECT_EQ(p.StaticCount, 3);
  ASSERT_EQ(p.StaticVerts.size(), 3u);
  EXPECT_EQ(p.StaticVerts[0].red, 1);
  EXPECT_EQ(p.StaticVerts[0].blue, 3);
  EXPECT_FLOAT_EQ(p.StaticVerts[1].pos.x, 10);
  EXPECT_EQ(t.StaticData[2]->LayerType, 1);
  EXPECT_EQ(t.StaticData[2]->TrainCount, 4);  // dashes 0-5 and 10-15
  EXPECT_EQ(t.StaticData[3]->type, 9);
  EXPECT_EQ(t.StaticData[4]->LayerType, 5);
  // Line kind 5 makes no dashes but keeps all four indices as lines.
  EXPECT_EQ(t.StaticData[4]->TrainCount, 0);
  EXPECT_EQ(t.StaticData[4]->LineCount, 4);
  // Two road layers are present, and RoadLayer points at the later one, which its y of 300
  // confirms.
  EXPECT_EQ(t.RoadLayer, t.StaticData[5].get());
  EXPECT_FLOAT_EQ(t.RoadLayer->LineVerts[0].pos.y, 300);
  maptest::expectSound(t);
}

TEST(TileHouseBlob, RecordSizesIdsGroupsAndColours) {
  TileHouses th;
  // Twelve diagonal vertices whose colours are checked below as rings of three, with v/3 picking
  // the record.
  for (int i = 0; i < 12; ++i) th.verts.push_back(Vec2{float(i), float(i)});
  th.indices = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  HouseRecord noId{.polyOffset = 0, .polyCount = 3, .rgb = {200, 0, 0}};
  HouseRecord idNoText{.polyOffset = 3, .polyCount = 3, .rgb = {0, 200, 0}, .hasId = true, .id = 11};
  HouseRecord grouped{.polyOffset = 6, .polyCount = 3, .rgb = {0, 0, 200}, .hasId = true, .id = 12, .group = 77};
  HouseRecord labelled{.polyOffset = 9, .polyCount = 3, .rgb = {50, 60, 70}, .hasId = true, .id = 13, .group = 77,
                       .text = "12а", .cx = 5, .cy = 6};
  HouseRecord zeroId{.polyOffset = 0, .polyCount = 1, .rgb = {1, 1, 1}, .hasId = true, .id = 0, .text = "9", .cx = 1, .cy = 1};
  struct Case {
    HouseRecord rec;
    size_t bytes;
  };
  // Sizes for one record alone are 12 without an id, 19 with one, and 23 with a group as well. The
  // rest of the blob is a 4-byte vertex count, twelve 8-byte vertices, a 4-byte index count, nine
  // 2-byte indices and a 2-byte house count.
  const Case sizes[] = {{noId, 12}, {idNoText, 19}, {grouped, 23}};
  for (const Case& c : sizes) {
    TileHouses one = th;
    one.houses = {c.rec};
    EXPECT_EQ(encodeTileHouses(one).size(), 4 + 12 * 8 + 4 + 9 * 2 + 2 + c.bytes);
  }
  th.houses = {noId, idNoText, grouped, labelled, zeroId};
  Blob b = encodeTileHouses(th);
  MapSegmentGL t;
  TileStats s;
  DecodeTileHouses(t, b, maptest::gridGlyphs(), s);
  EXPECT_EQ(s.dropped, 0);
  EXPECT_EQ(s.houses, 5);
  EXPECT_EQ(t.co, 9);
  ASSERT_EQ(t.houses.size(), 3u);  // ids 11, 12, 13; the two without an id are drawn only
  EXPECT_TRUE(t.houses.at(11)->Text.empty());
  EXPECT_FLOAT_EQ(t.houses.at(11)->Center.x, 0);
  EXPECT_EQ(t.houses.at(13)->Text, "12а");
  EXPECT_FLOAT_EQ(t.houses.at(13)->Center.x, 5);
  EXPECT_EQ(t.houses.at(13)->houseGroupId, 77);
  // Both houses of group 77 are listed in record order, so id 12 comes first.
  ASSERT_EQ(t.GrHouses.at(77).size(), 2u);
  EXPECT_EQ(t.GrHouses.at(77)[0]->houseId, 12);
  EXPECT_EQ(t.LetterCount, 3);  // "12а"; the id-0 house's "9" is not counted
  // Each ring gets its house's colour with full alpha; nothing else is coloured.
  const uint8_t expected[5][3] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {50, 60, 70}, {1, 1, 1}};
  for (int v = 0; v < 12; ++v) {
    const uint8_t* c = &t.HouseColor[size_t(v) * 4];
    // Vertex 0 belongs to both noId and zeroId; zeroId is decoded later and its (1, 1, 1) wins
    // there, while vertices 1 and 2 keep noId's red.
    const uint8_t* e = v == 0 ? expected[4] : expected[v / 3];
    EXPECT_EQ(c[0], e[0]) << v;
    EXPECT_EQ(c[1], e[1]) << v;
    EXPECT_EQ(c[2], e[2]) << v;
    EXPECT_EQ(c[3], 255) << v;
  }
  maptest::expectSound(t);
}

TEST(TileHouseBlob, DuplicateIdsLeaveNoBufferEntryUnfilled) {
  TileHouses th;
  for (int i = 0; i < 6; ++i) th.verts.push_back(Vec2{float(i), 0});
  // Both records use id 5; the first has a seven-letter text, the second a single letter.
  th.houses = {{.polyOffset = 0, .polyCount = 3, .hasId = true, .id = 5, .text = "длинный", .cx = 10, .cy = 10},
               {.polyOffset = 3, .polyCount = 3, .hasId = true, .id = 5, .text = "7", .cx = 40, .cy = 40}};
  MapSegmentGL t;
  TileStats s;
  DecodeTileHouses(t, encodeTileHouses(th), maptest::gridGlyphs(), s);
  ASSERT_EQ(t.houses.size(), 1u);
  EXPECT_EQ(t.houses.at(5)->Text, "7");  // the later record replaces the earlier one
  EXPECT_EQ(t.LetterCount, 1);
  // One glyph gives four vertices and six indices (two triangles), so nothing stays reserved for
  // the replaced seven-letter text.
  ASSERT_EQ(t.TextVerts.size(), 4u);
  ASSERT_EQ(t.TextIndices.size(), 6u);
  // The single glyph sits around the surviving house's centre, not at the origin.
  for (const TextVertex& v : t.TextVerts) EXPECT_NEAR(v.pos.x, 40, 6);
  maptest::expectSound(t);
}

TEST(TileLoad, RoadsPointIntoTheRoadLayerOfTheSameRow) {
  TileRoads tr;
  tr.roads = {{.id = 1, .lineOffset = 0, .lineCount = 3},
              {.id = 2, .group = 4, .lineOffset = 4, .lineCount = 1},
              {.id = 3, .lineOffset = 4, .lineCount = 2},
              {.id = 4, .lineOffset = -2, .lineCount = 1}};
  TileStatic ts;
  ts.layers = {roadLayer(5)};
  MapSegmentGL t;
  // The key names this segment in the warning logged for dropped roads, checked below.
  t.key = "3-5";
  platform::LogCapture log;
  // The first blob is empty; roads are checked against the road layer of the static blob passed in
  // the same call.
  TileStats s = LoadSegment(t, {}, encodeTileStatic(ts), encodeTileRoads(tr), maptest::gridGlyphs());
  EXPECT_FALSE(t.empty);
  ASSERT_EQ(t.roads.size(), 2u);  // 0+2*3=6 fits, 4+2=6 fits; 4+4 and a negative offset do not
  EXPECT_EQ(t.roads[0].RoadId, 1);
  EXPECT_EQ(t.roads[1].RoadId, 2);
  // The two rejected roads are counted as dropped.
  EXPECT_EQ(s.dropped, 2);
  EXPECT_TRUE(log.contains("3-5"));
  maptest::expectSound(t);
}

TEST(RoadInfoBlob, DecodesStreetLinesAndRefusesBrokenOnes) {
  StreetLines ok{.verts = {Vec2{1000, 2000}, Vec2{1500, 2500}, Vec2{1600, 2400}}, .indices = {0, 1, 1, 2}};
  auto rd = DecodeRoadInfo(encodeStreetLines(ok));
  ASSERT_TRUE(rd);
  // The line count is the number of indices: four for two segments.
  EXPECT_EQ(rd->SelectedStreetLineCount, 4);
  EXPECT_FLOAT_EQ(rd->SelectedStreetVerts[1].y, 2500);
  EXPECT_EQ(rd->SelectedStreetIndices[3], 2);

  StreetLines badIndex = ok;
  // Index 3 is past the three vertices.
  badIndex.indices = {0, 3};
  StreetLines oddBytes = ok;
  // 20 bytes cannot hold a whole number of two-float vertices.
  oddBytes.vertBytes = 20;
  StreetLines tooLong = ok;
  // This declares 1000 index bytes for four indices.
  tooLong.indexBytes = 1000;
  platform::LogCapture log;
  for (const StreetLines& s : {badIndex, oddBytes, tooLong}) EXPECT_FALSE(DecodeRoadInfo(encodeStreetLines(s)));
  // One log line is written for each refused blob; the empty blob below is refused without this
  // count being checked.
  EXPECT_EQ(log.count("RoadInfo blob dropped"), 3u);
  EXPECT_FALSE(DecodeRoadInfo({}));
}
