// The city list: parsing and merging N records into the catalogue, and the whole list load over
// loopback (request, merge, check of the installed files, saving config.dat), for N = 20 000 and
// 80 000. Linear work shows as four times the time for four times the records.
//   build/bench_city_list

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "application/Application.h"
#include "citykit/HttpServer.h"
#include "core/CityController.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/runloop/RunLoop.h"

namespace {

std::string listOf(int records) {
  std::string text;
  for (int id = 1; id <= records; ++id)
    text += std::to_string(id) + "|Город " + std::to_string(id) + "|city" + std::to_string(id) + "|12|37!";
  return text;
}

// Into an empty catalogue (every record appends), then again into the full one (every record updates).
void BM_ParseAndMerge(benchmark::State& state) {
  platform::setLogSink([](const std::string&) {});
  const std::string text = listOf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<CityPtr> cities;
    CityController::MergeCityList(cities, CityController::ParseCityList(text));
    CityController::MergeCityList(cities, CityController::ParseCityList(text));
    if (cities.size() != static_cast<size_t>(state.range(0))) std::abort();
  }
  state.counters["list_KB"] = static_cast<double>(text.size()) / 1024.0;
  platform::setLogSink({});
}

void BM_ListLoadOverLoopback(benchmark::State& state) {
  platform::setLogSink([](const std::string&) {});
  platform::TempDir docs;
  platform::setDocumentsPath(docs.path());
  auto& loop = platform::RunLoop::main();
  loop.setVirtualClock(false);
  const std::string text = listOf(static_cast<int>(state.range(0)));
  citykit::HttpServer server([&](const citykit::HttpRequest&) { return citykit::HttpReply::text(200, text); }, 0,
                             1000000);
  if (!server.start()) std::abort();
  platform::ServiceAddresses addresses;
  addresses.updateServer = server.baseURL();
  platform::setServiceAddresses(addresses);
  {
    Application app(kDevicePhone);
    app.LoadConfig();
    bool done = false, ok = false;
    gCityController->ListFinished = [&](bool merged) {
      done = true;
      ok = merged;
    };
    auto load = [&] {
      done = false;
      gCityController->LoadList();
      if (!loop.runUntil([&] { return done; }, 60) || !ok) std::abort();
    };
    load();
    // With a city selected the merged catalogue is saved too, as it is in use.
    app.CurrentCity = app.CityArray.at(0);
    for (auto _ : state) load();
  }
  platform::setServiceAddresses({});
  platform::setDocumentsPath("");
  platform::setLogSink({});
}

}  // namespace

BENCHMARK(BM_ParseAndMerge)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListLoadOverLoopback)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
