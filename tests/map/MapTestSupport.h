#pragma once
// Helpers shared by the map decoder tests: a glyph table written in code, and the invariants every
// decoded tile must keep whatever bytes it came from.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/FontGlyphs.h"
#include "map/MapSegmentGL.h"
#include "platform/base/Files.h"

namespace maptest {

// A glyph table with the given base size and rectangles, read back through the file reader.
inline FontGlyphs makeGlyphs(float base, const std::vector<FontRect>& rects) {
  platform::TempDir dir;
  std::string text = std::to_string(base) + "\n" + std::to_string(rects.size()) + "\n";
  for (const FontRect& r : rects)
    text += std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
            std::to_string(r.height) + "\n";
  platform::writeFileAtomic(dir.file("Font.txt"), text);
  FontGlyphs g;
  EXPECT_TRUE(g.LoadFile(dir.file("Font.txt")));
  return g;
}

// Base size 24 (so glyphs scale by 0.5); every code from 32 to 175 and from 1024 to 1119 gets a
// 20 x 24 cell of a 25-column grid.
inline FontGlyphs gridGlyphs() {
  std::vector<FontRect> rects;
  for (int i = 0; i < 240; ++i) rects.push_back({float(i % 25) * 20, float(i / 25) * 24, 20, 24});
  return makeGlyphs(24, rects);
}

inline void expectSound(const MapSegmentGL& t) {
  for (uint16_t i : t.indices) ASSERT_LT(i, t.HouseVerts.size());
  EXPECT_EQ(size_t(t.co), t.indices.size());
  EXPECT_EQ(t.HouseColor.size(), t.HouseVerts.size() * 4);
  auto ringOk = [&](const house& h) {
    return h.PolyOffset >= 0 && h.PolyCount >= 0 && int64_t(h.PolyOffset) + h.PolyCount <= int64_t(t.HouseVerts.size());
  };
  for (const auto& [id, h] : t.houses) {
    EXPECT_NE(id, 0);
    EXPECT_EQ(h->houseId, id);
    EXPECT_TRUE(ringOk(*h));
    EXPECT_EQ(h->ParentSegment, &t);
  }
  for (const auto& [g, list] : t.GrHouses)
    for (const auto& h : list) EXPECT_TRUE(ringOk(*h));
  EXPECT_EQ(t.TextVerts.size(), size_t(t.LetterCount) * 4);
  EXPECT_EQ(t.TextIndices.size(), size_t(t.LetterCount) * 6);
  EXPECT_EQ(t.StaticText.size(), size_t(t.StaticLetterCount) * 4);
  EXPECT_EQ(t.StaticTextIndices.size(), size_t(t.StaticLetterCount) * 6);
  for (uint16_t i : t.TextIndices) ASSERT_LT(i, t.TextVerts.size());
  for (uint16_t i : t.StaticTextIndices) ASSERT_LT(i, t.StaticText.size());
  bool roadLayerFound = t.RoadLayer == nullptr;
  for (const auto& l : t.StaticData) {
    if (l.get() == t.RoadLayer) roadLayerFound = true;
    EXPECT_EQ(size_t(l->LineCount), l->LineIndices.size());
    EXPECT_EQ(size_t(l->StaticCount), l->StaticIndices.size());
    EXPECT_EQ(size_t(l->TrainCount), l->TrainVerts.size());
    for (uint16_t i : l->LineIndices) ASSERT_LT(i, l->LineVerts.size());
    for (uint16_t i : l->StaticIndices) ASSERT_LT(i, l->StaticVerts.size());
  }
  EXPECT_TRUE(roadLayerFound);
  size_t roadIdx = t.RoadLayer ? t.RoadLayer->LineIndices.size() : 0;
  for (const road& r : t.roads) {
    EXPECT_GE(r.LineOffset, 0);
    EXPECT_GE(r.LineCount, 0);
    EXPECT_LE(int64_t(r.LineOffset) + 2 * int64_t(r.LineCount), int64_t(roadIdx));
  }
}

}  // namespace maptest
