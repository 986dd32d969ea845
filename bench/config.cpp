// Reading and writing config.dat with a long search history or many recent searches: the byte
// codec alone, and the application's whole load and save through the Documents folder.
//   build/bench_config [--benchmark_filter=...]
// The argument is the number of entries; "History" fills the search history (SearchCache),
// "Recent" the bookmark store's records (recent searches); the last one times the first recent
// search after loading that many.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <plist/plist.h>

#include "application/Application.h"
#include "core/ConfigArchive.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "search/BookmarkController.h"

namespace {

using platform::Value;

enum Fill { kHistory, kRecent };

ConfigData configWith(Fill fill, int entries) {
  ConfigData config;
  config.City = 1;
  config.Zoom = 3;
  config.PosX = 100.5;
  config.PosY = 200.25;
  config.SearchCache.emplace();
  config.Bookmarks.emplace();
  for (int i = 0; i < entries && fill == kHistory; ++i) {
    auto item = std::make_shared<SearchCacheItem>();
    item->what = "кафе номер " + std::to_string(i);
    if (i % 2) item->where = "улица Ленина " + std::to_string(i % 1000);
    item->idnum = std::to_string(i);
    config.SearchCache->push_back(item);
  }
  for (int i = 0; i < entries && fill == kRecent; ++i) {
    std::string name = "аптека " + std::to_string(i);
    // Built a piece at a time: GCC 12 misreads initializer lists of Value at -O2.
    Value::Array parameters;
    parameters.emplace_back(i);
    parameters.emplace_back(name);
    parameters.emplace_back("f");
    parameters.emplace_back(0);
    parameters.emplace_back(0);
    Value::Array record;
    record.emplace_back(2);
    record.emplace_back(1);
    record.emplace_back(i);
    record.emplace_back(name);
    record.emplace_back(name + "|1");
    record.emplace_back(std::move(parameters));
    record.emplace_back(1);
    config.Bookmarks->push_back(Value(std::move(record)));
  }
  auto city = std::make_shared<City>();
  city->idnum = 1;
  city->Name = "Город";
  city->DBName = "city1";
  city->version = "1";
  config.CityArray = std::vector<CityPtr>{city};
  return config;
}

void BM_Encode(benchmark::State& state, Fill fill) {
  ConfigData config = configWith(fill, static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = EncodeConfig(config);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["file_KB"] = static_cast<double>(bytes) / 1024.0;
}

void BM_Decode(benchmark::State& state, Fill fill) {
  std::string bytes = EncodeConfig(configWith(fill, static_cast<int>(state.range(0))));
  if (bytes.empty()) std::abort();
  for (auto _ : state) {
    auto config = DecodeConfig(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!config || !config->SearchCache) std::abort();
    benchmark::DoNotOptimize(config);
  }
}

// The floor under BM_Decode: the library's own parse of the same bytes, and its freeing.
void BM_LibraryParse(benchmark::State& state, Fill fill) {
  std::string bytes = EncodeConfig(configWith(fill, static_cast<int>(state.range(0))));
  for (auto _ : state) {
    plist_t parsed = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &parsed);
    if (!parsed) std::abort();
    plist_free(parsed);
  }
}

// The look at depth and size that comes before every parse.
void BM_ShapeCheck(benchmark::State& state, Fill fill) {
  std::string bytes = EncodeConfig(configWith(fill, static_cast<int>(state.range(0))));
  for (auto _ : state) {
    if (CheckConfigShape(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()) != BinaryPlistShape::Fits)
      std::abort();
  }
}

// The application's LoadConfig and SaveConfig on a real file (the city file is absent, so no
// database is opened: only config.dat is timed).
void BM_ApplicationLoadAndSave(benchmark::State& state, Fill fill) {
  platform::setLogSink([](const std::string&) {});
  platform::TempDir docs;
  platform::setDocumentsPath(docs.path());
  std::string bytes = EncodeConfig(configWith(fill, static_cast<int>(state.range(0))));
  if (!platform::writeFileAtomic(docs.file("config.dat"), bytes, 0600)) std::abort();
  for (auto _ : state) {
    auto app = std::make_unique<Application>(0);
    app->LoadConfig();
    size_t loaded = fill == kHistory ? app->SearchCache.size() : gBookmarkController->SaveConfig().size();
    if (loaded != static_cast<size_t>(state.range(0))) std::abort();
    // A current city makes the save write; its database is not needed for that.
    app->CurrentCity = app->CityArray.at(0);
    app->SaveConfig();
    app->CurrentCity.reset();
  }
  state.counters["file_KB"] = static_cast<double>(platform::fileSize(docs.file("config.dat"))) / 1024.0;
  platform::setLogSink({});
}

// The first recent search after loading a file with far more recent searches than the limit: the
// store comes back to it at once.
void BM_FirstRecentSearchAfterAHugeList(benchmark::State& state) {
  const Value::Array saved = *configWith(kRecent, static_cast<int>(state.range(0))).Bookmarks;
  std::unique_ptr<BookmarkController> store;
  for (auto _ : state) {
    state.PauseTiming();
    store = std::make_unique<BookmarkController>();
    store->LoadConfig(saved);
    state.ResumeTiming();
    if (!store->AddLastSearch("кафе", Bookmark::kWhat) || store->mLast.size() != BookmarkController::kMaxLastSearches)
      std::abort();
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Encode, History, kHistory)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, History, kHistory)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Encode, Recent, kRecent)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, Recent, kRecent)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LibraryParse, Recent, kRecent)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ShapeCheck, Recent, kRecent)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ApplicationLoadAndSave, History, kHistory)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ApplicationLoadAndSave, Recent, kRecent)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstRecentSearchAfterAHugeList)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
