// Decoding every map tile of a large synthetic city (all levels, all three blobs of each row, and
// every RoadInfo street), against copying the same blobs with memcpy in the same run: decoding
// fills the GL-ready arrays, lays out the label glyphs and computes the railway dashes, so the
// ratio shows what all that costs over merely touching the bytes.
//
//   build/bench_tiles                 (scale 30; VELKOR_BENCH_SCALE=N for another city size)
//
// Prints MB/s of blob bytes for both and the ratio at the end.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "citykit/CitySchema.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "map/TileDecoder.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace {

struct Row {
  std::vector<uint8_t> house, statics, road;
};

struct City {
  std::vector<Row> tiles;
  std::vector<std::vector<uint8_t>> streets;
  size_t bytes = 0;
  size_t largest = 0;
};

std::vector<uint8_t> blob(sqlite3_stmt* st, int col) {
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, col));
  return p ? std::vector<uint8_t>(p, p + sqlite3_column_bytes(st, col)) : std::vector<uint8_t>{};
}

const City& city() {
  static const City c = [] {
    const char* env = std::getenv("VELKOR_BENCH_SCALE");
    int scale = env ? std::max(1, std::atoi(env)) : 30;
    platform::TempDir dir;
    auto db = citykit::createCityDatabase(dir.file("bench.db3"));
    citykit::writeSynthCity(*db, citykit::makeSynthCity(scale, 1));
    City out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db->db(), "SELECT HouseData, StaticData, RoadData FROM MapTiles", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) out.tiles.push_back({blob(st, 0), blob(st, 1), blob(st, 2)});
    sqlite3_finalize(st);
    sqlite3_prepare_v2(db->db(), "SELECT RoadData FROM RoadInfo", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) out.streets.push_back(blob(st, 0));
    sqlite3_finalize(st);
    for (const Row& r : out.tiles) {
      for (const auto* b : {&r.house, &r.statics, &r.road}) out.largest = std::max(out.largest, b->size());
      out.bytes += r.house.size() + r.statics.size() + r.road.size();
    }
    for (const auto& s : out.streets) out.bytes += s.size();
    std::printf("scale %d: %zu tiles, %zu streets, %.1f MB of blobs\n", scale, out.tiles.size(), out.streets.size(),
                double(out.bytes) / 1e6);
    return out;
  }();
  return c;
}

const FontGlyphs& glyphs() {
  static const FontGlyphs g = [] {
    FontGlyphs f;
    f.LoadFile(VELKOR_RESOURCE_DIR "/Font.txt");
    return f;
  }();
  return g;
}

void BM_DecodeAllTiles(benchmark::State& state) {
  const City& c = city();
  const FontGlyphs& g = glyphs();
  int dropped = 0;
  for (auto _ : state) {
    for (const Row& r : c.tiles) {
      MapSegmentGL tile;
      dropped += LoadSegment(tile, r.house, r.statics, r.road, g).dropped;
      benchmark::DoNotOptimize(tile.co);
    }
    for (const auto& s : c.streets) {
      auto rd = DecodeRoadInfo(s);
      benchmark::DoNotOptimize(rd.get());
    }
  }
  if (dropped) state.SkipWithError("records were dropped");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.bytes));
}
BENCHMARK(BM_DecodeAllTiles)->Unit(benchmark::kMillisecond);

// The same bytes, each blob copied into a buffer of its own as a decoder's arrays would be.
void BM_MemcpyAllBlobs(benchmark::State& state) {
  const City& c = city();
  for (auto _ : state) {
    for (const Row& r : c.tiles)
      for (const auto* b : {&r.house, &r.statics, &r.road}) {
        std::vector<uint8_t> copy(b->size());
        if (!b->empty()) std::memcpy(copy.data(), b->data(), b->size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
      }
    for (const auto& s : c.streets) {
      std::vector<uint8_t> copy(s.size());
      if (!s.empty()) std::memcpy(copy.data(), s.data(), s.size());
      benchmark::DoNotOptimize(copy.data());
      benchmark::ClobberMemory();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(c.bytes));
}
BENCHMARK(BM_MemcpyAllBlobs)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
        auto it = r.counters.find("bytes_per_second");
        if (it != r.counters.end()) rates_[r.benchmark_name()] = it->second.value;
      }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    double decode = rates_["BM_DecodeAllTiles"], copy = rates_["BM_MemcpyAllBlobs"];
    if (decode > 0 && copy > 0)
      std::printf("decode %.0f MB/s, memcpy %.0f MB/s: decoding takes %.1fx the time of copying\n", decode / 1e6,
                  copy / 1e6, copy / decode);
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  platform::setLogSink([](const std::string&) {});
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
