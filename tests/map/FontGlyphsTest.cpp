#include <gtest/gtest.h>

#include "map/FontGlyphs.h"
#include "map/MapTestSupport.h"
#include "platform/base/Files.h"

TEST(FontGlyphs, CodesMapOntoRecordsAroundTheCyrillicBlock) {
  std::vector<FontRect> rects;
  for (int i = 0; i < 200; ++i) rects.push_back({float(i), 1, 2, 3});
  FontGlyphs g = maptest::makeGlyphs(16, rects);
  EXPECT_FLOAT_EQ(g.BaseSize(), 16);
  struct Case {
    int code;
    float x;  // the record number, or -1 for the zero rectangle
  };
  const Case cases[] = {{32, 0}, {65, 33}, {1040, 160}, {1024, 144}, {600, -1}, {31, -1}, {1079, 199}, {1080, -1}};
  for (const Case& c : cases) {
    FontRect r = g.GlyphRect(c.code);
    if (c.x < 0) {
      EXPECT_EQ(r.width, 0) << c.code;
      EXPECT_EQ(r.x, 0) << c.code;
    } else {
      EXPECT_FLOAT_EQ(r.x, c.x) << c.code;
      EXPECT_FLOAT_EQ(r.height, 3) << c.code;
    }
  }
}

TEST(FontGlyphs, FileEdgeCases) {
  platform::TempDir dir;
  struct Case {
    const char* text;
    float base;
    size_t glyphs;
  };
  const Case cases[] = {
      {"24\n0\n", 24, 0},                        // no records: an empty table with the file's size
      {"20\n5\n1 2 3 4\n5 6 7 8\n", 20, 2},      // fewer records than stated: the ones present
      {"0\n1\n1 2 3 4\n", 12, 1},                 // no usable size: labels scale by 1
      {"nan\n1\n1 2 3 4\n", 12, 1},
      {"18\n2\n1 2 3 4\n5 x 7 8\n", 18, 1},       // stops at a record that does not parse
  };
  for (const Case& c : cases) {
    platform::writeFileAtomic(dir.file("Font.txt"), c.text);
    FontGlyphs g;
    ASSERT_TRUE(g.LoadFile(dir.file("Font.txt")));
    EXPECT_FLOAT_EQ(g.BaseSize(), c.base) << c.text;
    EXPECT_EQ(g.size(), c.glyphs) << c.text;
  }
  FontGlyphs missing;
  EXPECT_FALSE(missing.LoadFile(dir.file("nothing.txt")));
  EXPECT_EQ(missing.size(), 0u);
  EXPECT_FLOAT_EQ(missing.BaseSize(), FontGlyphs::kDefaultBaseSize);
  EXPECT_EQ(missing.GlyphRect(65).width, 0);
}
