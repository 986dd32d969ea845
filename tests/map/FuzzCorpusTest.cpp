// Replays the fuzzer's kept inputs through the decoders on every run, so what the fuzzer once
// found interesting stays covered in the plain and the sanitizer builds.
#include <gtest/gtest.h>

#include <filesystem>

#include "map/MapTestSupport.h"
#include "map/TileDecoder.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

TEST(TileFuzzCorpus, EveryKeptInputDecodesToASoundTile) {
  std::filesystem::path dir = VELKOR_SOURCE_DIR "/tests/fuzz/corpus/tile_decoders";
  ASSERT_TRUE(std::filesystem::is_directory(dir));
  FontGlyphs glyphs = maptest::gridGlyphs();
  platform::LogCapture quiet;
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    auto bytes = platform::readFile(entry.path().string());
    ASSERT_TRUE(bytes);
    std::span<const uint8_t> all(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    // The harness's split: two u16 lengths (RoadData, StaticData), HouseData the rest.
    DecodeRoadInfo(all);
    if (all.size() < 4) continue;
    size_t a = size_t(all[0]) | size_t(all[1]) << 8, b = size_t(all[2]) | size_t(all[3]) << 8;
    auto rest = all.subspan(4);
    a = std::min(a, rest.size());
    b = std::min(b, rest.size() - a);
    MapSegmentGL tile;
    LoadSegment(tile, rest.subspan(a + b), rest.subspan(a, b), rest.subspan(0, a), glyphs);
    SCOPED_TRACE(entry.path().filename().string());
    maptest::expectSound(tile);
    if (HasFatalFailure()) return;
    ++inputs;
  }
  EXPECT_GT(inputs, 5);
}
