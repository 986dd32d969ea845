#include <gtest/gtest.h>

#include "map/LabelBuffer.h"
#include "map/MapTestSupport.h"

namespace {

house label(const char* text, float cx, float cy, int16_t angle = 0) {
  house h;
  h.Text = text;
  h.Center = Vec2{cx, cy};
  h.angle = angle;
  return h;
}

}  // namespace

TEST(LabelBuffer, UnturnedLabelIsCentredOnItsCenter) {
  FontGlyphs g = maptest::gridGlyphs();  // base 24: a 20 x 24 glyph becomes 10 x 12 units
  house h = label("ab", 100, 50);
  std::vector<TextVertex> v;
  std::vector<uint16_t> ix;
  ASSERT_EQ(BuildTextBuffer(g, {&h}, v, ix), 2);
  ASSERT_EQ(v.size(), 8u);
  // Corners in order: top-left, bottom-left, top-right, bottom-right of each glyph.
  EXPECT_FLOAT_EQ(v[0].pos.x, 90);
  EXPECT_FLOAT_EQ(v[0].pos.y, 44);
  EXPECT_FLOAT_EQ(v[1].pos.y, 56);
  EXPECT_FLOAT_EQ(v[2].pos.x, 100);
  EXPECT_FLOAT_EQ(v[7].pos.x, 110);
  EXPECT_FLOAT_EQ(v[7].pos.y, 56);
  // 'a' is code 97, record 65: column 15, row 2 of the grid.
  EXPECT_FLOAT_EQ(v[0].tex.x, 300.0f / 512);
  EXPECT_FLOAT_EQ(v[0].tex.y, 48.0f / 256);
  EXPECT_FLOAT_EQ(v[3].tex.x, 320.0f / 512);
  EXPECT_FLOAT_EQ(v[3].tex.y, 72.0f / 256);
  EXPECT_EQ(v[0].red, 0);
  EXPECT_EQ(v[0].alpha, 255);
  const uint16_t expected[12] = {0, 2, 1, 1, 2, 3, 4, 6, 5, 5, 6, 7};
  ASSERT_EQ(ix.size(), 12u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(ix[i], expected[i]) << i;
}

TEST(LabelBuffer, TurnedLabelRunsAlongItsAngleAroundItsCenter) {
  FontGlyphs g = maptest::gridGlyphs();
  house h = label("ab", 100, 50, 90);
  std::vector<TextVertex> v;
  std::vector<uint16_t> ix;
  ASSERT_EQ(BuildTextBuffer(g, {&h}, v, ix), 2);
  // At 90 degrees the text runs down the screen (+y): the second letter lies below the first.
  EXPECT_GT(v[4].pos.y, v[0].pos.y + 9);
  EXPECT_NEAR(v[4].pos.x, v[0].pos.x, 0.05);
  // The mean of the outer corners is the house's centre.
  float mx = (v[0].pos.x + v[1].pos.x + v[6].pos.x + v[7].pos.x) / 4;
  float my = (v[0].pos.y + v[1].pos.y + v[6].pos.y + v[7].pos.y) / 4;
  EXPECT_NEAR(mx, 100, 1e-3);
  EXPECT_NEAR(my, 50, 1e-3);
}

TEST(LabelBuffer, UnknownCharactersStillTakeTheirQuadAndLetterLimitDropsWholeLabels) {
  FontGlyphs g = maptest::gridGlyphs();
  house h = label("a\xE2\x82\xAC", 0, 0);  // the euro sign has no glyph
  std::vector<TextVertex> v;
  std::vector<uint16_t> ix;
  ASSERT_EQ(BuildTextBuffer(g, {&h}, v, ix), 2);
  EXPECT_EQ(ix.size(), 12u);
  EXPECT_FLOAT_EQ(v[4].pos.x, v[6].pos.x);  // zero width
  EXPECT_FLOAT_EQ(v[6].tex.x, 0);

  std::string big(kMaxLabelLetters - 1, 'x');
  house a = label(big.c_str(), 0, 0), b = label("yy", 0, 0), c = label("z", 0, 0);
  int leftOut = 0;
  EXPECT_EQ(BuildTextBuffer(g, {&a, &b, &c}, v, ix, &leftOut), kMaxLabelLetters);
  EXPECT_EQ(leftOut, 1);
  EXPECT_EQ(ix.size(), size_t(kMaxLabelLetters) * 6);
  EXPECT_EQ(ix.back(), 4 * (kMaxLabelLetters - 1) + 3);
}

TEST(LabelBuffer, StrictUtf8Decoding) {
  struct Case {
    const char* text;
    bool ok;
    size_t units;
  };
  const Case cases[] = {
      {"abc", true, 3},         {"Ленина", true, 6},           {"\xF0\x9F\x9A\x8B", true, 2},
      {"\xC0\xAF", false, 0},   {"\xED\xA0\x80", false, 0},    {"\xE2\x82", false, 0},
      {"\xFF", false, 0},       {"a\x80", false, 0},           {"\xF4\x90\x80\x80", false, 0},
  };
  for (const Case& c : cases) {
    std::u16string out;
    EXPECT_EQ(DecodeLabelText(c.text, out), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(out.size(), c.units) << c.text;
    }
  }
}
