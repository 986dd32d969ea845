#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "map/RailwayDashes.h"

namespace {

struct Seg {
  Vec2 a, b;
};

// A line layer whose segments share a vertex where one ends at the next one's start.
MapLayer lines(const std::vector<std::vector<Vec2>>& polylines) {
  MapLayer l;
  l.type = MapLayer::kLines;
  l.LayerType = MapLayer::kRailway;
  for (const auto& pl : polylines) {
    uint16_t base = uint16_t(l.LineVerts.size());
    for (Vec2 p : pl) l.LineVerts.emplace_back(p, 0, 0, 0, 255);
    for (size_t i = 0; i + 1 < pl.size(); ++i) {
      l.LineIndices.push_back(uint16_t(base + i));
      l.LineIndices.push_back(uint16_t(base + i + 1));
    }
  }
  l.LineCount = int32_t(l.LineIndices.size());
  return l;
}

std::vector<Seg> dashes(const MapLayer& l) {
  std::vector<Seg> out;
  for (size_t i = 0; i + 1 < l.TrainVerts.size(); i += 2) out.push_back({l.TrainVerts[i].pos, l.TrainVerts[i + 1].pos});
  return out;
}

}  // namespace

TEST(RailwayDashes, PhaseRunsOnAcrossJointsAndCorners) {
  struct Case {
    const char* name;
    std::vector<std::vector<Vec2>> polylines;
    std::vector<Seg> expected;
  };
  const Case cases[] = {
      // The gap 5-10 crosses the joint at 7.
      {"collinear 7 + 8", {{{0, 0}, {7, 0}, {15, 0}}}, {{{0, 0}, {5, 0}}, {{10, 0}, {15, 0}}}},
      // Turning a corner: the gap's last 3 units run down the second leg.
      {"corner", {{{0, 0}, {7, 0}, {7, 8}}}, {{{0, 0}, {5, 0}}, {{7, 3}, {7, 8}}}},
      // A gap longer than a whole segment is carried over it.
      {"short middle segment", {{{0, 0}, {7, 0}, {9, 0}, {15, 0}}}, {{{0, 0}, {5, 0}}, {{10, 0}, {15, 0}}}},
      // A dash that the segment ends is finished on the next one.
      {"dash over the joint", {{{0, 0}, {3, 0}, {7, 0}}}, {{{0, 0}, {3, 0}}, {{3, 0}, {5, 0}}}},
      // A polyline that does not start at the previous end restarts the length but keeps the phase:
      // the first ended inside a gap, so the second starts with one.
      {"new polyline keeps the phase", {{{0, 0}, {7, 0}}, {{100, 0}, {108, 0}}},
       {{{0, 0}, {5, 0}}, {{105, 0}, {108, 0}}}},
  };
  for (const Case& c : cases) {
    MapLayer l = lines(c.polylines);
    EXPECT_TRUE(BuildTrainDashes(l)) << c.name;
    auto got = dashes(l);
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    EXPECT_EQ(l.TrainCount, int(2 * got.size()));
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].a.x, c.expected[i].a.x, 1e-4) << c.name << " dash " << i;
      EXPECT_NEAR(got[i].a.y, c.expected[i].a.y, 1e-4) << c.name << " dash " << i;
      EXPECT_NEAR(got[i].b.x, c.expected[i].b.x, 1e-4) << c.name << " dash " << i;
      EXPECT_NEAR(got[i].b.y, c.expected[i].b.y, 1e-4) << c.name << " dash " << i;
    }
    for (const MapVertex& v : l.TrainVerts) {
      EXPECT_EQ(v.red, 255);
      EXPECT_EQ(v.alpha, 255);
    }
  }
}

TEST(RailwayDashes, HostileLengthsNeitherHangNorGrowWithoutBound) {
  MapLayer huge = lines({{{0, 0}, {1e15f, 0}}});
  EXPECT_FALSE(BuildTrainDashes(huge));
  EXPECT_LE(huge.TrainVerts.size(), kMaxTrainPoints);
  MapLayer many = lines({{{0, 0}, {1e6f, 0}}, {{0, 10}, {1e6f, 10}}});  // each fits alone, not both
  EXPECT_FALSE(BuildTrainDashes(many));
  EXPECT_LE(many.TrainVerts.size(), kMaxTrainPoints);
  EXPECT_GT(many.TrainVerts.size(), kMaxTrainPoints - 4);

  MapLayer inf = lines({{{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {10, 0}}});
  BuildTrainDashes(inf);
  EXPECT_LE(inf.TrainVerts.size(), 4u);

  MapLayer zero = lines({{{3, 3}, {3, 3}, {13, 3}}});
  EXPECT_TRUE(BuildTrainDashes(zero));
  ASSERT_EQ(zero.TrainCount, 2);  // the zero-length segment adds nothing and keeps the phase
  EXPECT_FLOAT_EQ(zero.TrainVerts[1].pos.x, 8);
}
