// Extracting a large city archive: ZipArchive against the unzip program on the same file, in one
// run. The city is the synthetic one (scale from VELKOR_BENCH_SCALE, default 50: about 60 MB unpacked).
//   build/bench_unzip [--benchmark_repetitions=3]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "citykit/CityArchive.h"
#include "citykit/CitySchema.h"
#include "citykit/SynthCity.h"
#include "core/ZipArchive.h"
#include "platform/base/Files.h"

namespace {

// Built once: a synthetic city database (seed 7) in a temporary folder, zipped, after which the
// database is deleted. Its size is kept as the byte count for throughput. Any failure aborts the
// program.
struct Archive {
  platform::TempDir dir;
  std::string zip;
  int64_t unpacked = 0;
  Archive() {
    const char* env = std::getenv("VELKOR_BENCH_SCALE");
    int scale = env ? std::atoi(env) : 50;
    std::string db = dir.file("bigcity.db3");
    {
      // The database object lives in its own block so it is destroyed before its file is measured
      // and archived.
      auto out = citykit::createCityDatabase(db);
      if (!out || !citykit::writeSynthCity(*out, citykit::makeSynthCity(scale, 7))) std::abort();
    }
    unpacked = platform::fileSize(db);
    zip = dir.file("bigcity.zip");
    if (!citykit::writeFullArchive(db, zip)) std::abort();
    // Only the zip stays behind, so each extraction starts from the archive alone.
    platform::removeFile(db);
    std::fprintf(stderr, "archive: %.1f MB, unpacked %.1f MB\n", platform::fileSize(zip) / 1048576.0, unpacked / 1048576.0);
  }
};

Archive& archive() {
  // A function-local static, so both benchmarks share one archive, built lazily by whichever runs
  // first.
  static Archive a;
  return a;
}

void BM_ZipArchive(benchmark::State& state) {
  Archive& a = archive();
  // Each benchmark extracts into a folder of its own, again on every iteration.
  std::string out = a.dir.file("out-zip");
  platform::makeDirectories(out);
  for (auto _ : state) {
    ZipArchive z;
    if (!z.UnzipOpenFile(a.zip) || !z.UnzipFileTo(out, true)) state.SkipWithError("extraction failed");
    z.UnzipCloseFile();
  }
  // Throughput is counted in unpacked bytes, the same for both.
  state.SetBytesProcessed(state.iterations() * a.unpacked);
}

void BM_UnzipProgram(benchmark::State& state) {
  Archive& a = archive();
  std::string out = a.dir.file("out-unzip");
  platform::makeDirectories(out);
  // -o overwrites without prompting and -qq silences output, so repeated runs into the same folder
  // need no input.
  std::string cmd = "unzip -o -qq '" + a.zip + "' -d '" + out + "'";
  for (auto _ : state)
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("unzip failed");
  state.SetBytesProcessed(state.iterations() * a.unpacked);
}

}  // namespace

// Real time is used because the unzip program runs in a child process, whose CPU time is not
// counted as this process's.
BENCHMARK(BM_ZipArchive)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_UnzipProgram)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK_MAIN();
