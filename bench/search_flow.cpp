// The directory's search flows page by page on a large synthetic city: pages 1, 10 and 50 of a
// common one-word prefix, of the largest rubric and of a where-only search, each run through
// SearchController (the page the next-page timer runs, with the earlier pages' rows already in the
// list) and, in the same iterations, the query layer's own call for that page.
//
//   bench_search_flow [--city=FILE.db3] [--scale=N] [benchmark flags]
//
// Without --city the city is generated into a temporary folder at --scale (default 110, over 100 000
// firms). Each benchmark reports, in milliseconds, the median and the 95th percentile of the flow's
// page and of the query layer's call, and the ratio of the two medians; a table of the ratios ends
// the run.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "application/Globals.h"
#include "citykit/CitySchema.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "core/SearchClass.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/Strings.h"
#include "platform/runloop/RunLoop.h"
#include "search/SearchController.h"

namespace {

std::unique_ptr<platform::TempDir> gTemp;
std::unique_ptr<Application> gApplication;

enum Kind { kPrefix, kRubric, kWhere };
const char* const kKindNames[] = {"prefix", "rubric", "where"};

struct Inputs {
  std::string prefix;  // the first three letters of the commonest first word of firm names
  int rubric = 0;      // the rubric with the most offices
  std::string where;   // the district with the most offices
} gIn;

struct Figures {
  double flowMedian = 0, flowP95 = 0, queryMedian = 0, queryP95 = 0;
};
std::map<std::pair<int, int>, Figures> gFigures;

std::string text(const SQRow& r, const char* key) { return platform::lookup(r, key).asText(); }

void chooseInputs() {
  SQDB& db = *gCityDB;
  std::map<std::string, int> first;
  for (const auto& r : db.resultsOfQuery("SELECT name FROM db_branch LIMIT 20000")) {
    std::string name = platform::toLower(text(r, "name"));
    std::string word = name.substr(0, name.find(' '));
    if (platform::charLength(word) >= 3) ++first[platform::prefixChars(word, 3)];
  }
  int best = 0;
  for (const auto& [p, n] : first)
    if (n > best) best = n, gIn.prefix = p;
  auto rub = db.resultsOfQuery("SELECT idr FROM dbl_office GROUP BY idr ORDER BY count(*) DESC LIMIT 1");
  if (!rub.empty()) gIn.rubric = platform::lookup(rub.front(), "idr").asInt();
  auto district = db.resultsOfQuery(
      "SELECT dva.vchar as name FROM db_vchars_adr dva JOIN map_adress ma ON ma.id_district = dva.id_obj JOIN "
      "db_office dbo ON dbo.id_adress = ma.id_adress WHERE dva.obj_type = 'district' GROUP BY dva.id_obj ORDER BY "
      "count(*) DESC LIMIT 1");
  if (!district.empty()) gIn.where = text(district.front(), "name");
}

bool openCity(std::string path, int scale) {
  gTemp = std::make_unique<platform::TempDir>();
  const std::string file = gTemp->file("bench.db3");
  if (path.empty()) {
    std::fprintf(stderr, "generating the synthetic city at scale %d...\n", scale);
    citykit::SynthCity city = citykit::makeSynthCity(scale, 2026);
    auto db = citykit::createCityDatabase(file);
    if (!db || !citykit::writeSynthCity(*db, city)) return false;
  } else {
    std::error_code ec;
    std::filesystem::create_symlink(std::filesystem::absolute(path), file, ec);
    if (ec) {
      std::fprintf(stderr, "cannot use %s: %s\n", path.c_str(), ec.message().c_str());
      return false;
    }
  }
  // The application around the controller, as the search screens find it: its Documents folder
  // holds the city, which is the current one.
  platform::setDocumentsPath(gTemp->path());
  platform::RunLoop::main().setVirtualClock(true);
  gApplication = std::make_unique<Application>(kDevicePhone);
  gApplication->DocPath = gTemp->path();
  auto city = std::make_shared<City>();
  city->idnum = 1;
  city->DBName = "bench";
  gApplication->CityArray.push_back(city);
  gApplication->SetCity(city);
  if (!gApplication->CurrentCity) return false;
  std::fprintf(stderr, "%d firms, %d offices\n", gCityDB->getIntEntry("SELECT count(*) FROM db_branch"),
               gCityDB->getIntEntry("SELECT count(*) FROM db_office"));
  return true;
}

// The query layer's call for page `page` (from 1) of the kind.
int queryPage(Kind kind, int page) {
  SQRow answer = kind == kPrefix   ? gSearchClass->what_where(gIn.prefix, "", page - 1)
                 : kind == kRubric ? gSearchClass->get_firms_rub(gIn.rubric, page - 1)
                                   : gSearchClass->what_where("", gIn.where, page - 1);
  return static_cast<int>(platform::lookup(answer, "res").array().size());
}

// Starts the kind's search through the controller, as the screens do.
void startFlow(Kind kind) {
  SearchController& sc = *gSearchController;
  if (kind == kPrefix) sc.ShowSearchWhatWhere(gIn.prefix, "");
  else if (kind == kRubric) sc.ShowSearchRub(gIn.rubric);
  else sc.ShowSearchWhatWhere("", gIn.where);
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Page(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const int page = static_cast<int>(state.range(1));
  SearchController& sc = *gSearchController;
  // The earlier pages, walked once as the user would.
  startFlow(kind);
  while (sc.CurrentPage < page - 1 && sc.NextPageAvalible) {
    sc.GoToNextPage();
    platform::RunLoop::main().advance(SearchController::kNextPageDelay);
  }
  if (page > 1 && (sc.CurrentPage != page - 1 || !sc.NextPageAvalible)) {
    state.SkipWithError("the search has fewer pages");
    return;
  }
  const size_t before = sc.SearchDoneList.size();
  std::vector<double> flow, query;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const int rows = queryPage(kind, page);
    query.push_back(msSince(t0));
    benchmark::DoNotOptimize(rows);

    t0 = std::chrono::steady_clock::now();
    if (page == 1) {
      startFlow(kind);
    } else {
      sc.CurrentPage = page;
      sc.UpdatePage();  // what the next-page timer runs
    }
    flow.push_back(msSince(t0));

    state.PauseTiming();
    if (sc.SearchDoneList.size() != before + static_cast<size_t>(rows) - (page == 1 ? before : 0))
      state.SkipWithError("the flow's page differs from the query's");
    sc.SearchDoneList.resize(page == 1 ? sc.SearchDoneList.size() : before);
    state.ResumeTiming();
  }
  if (flow.empty()) return;
  std::sort(flow.begin(), flow.end());
  std::sort(query.begin(), query.end());
  auto p95 = [](const std::vector<double>& v) { return v[std::min(v.size() - 1, v.size() * 95 / 100)]; };
  Figures f{flow[flow.size() / 2], p95(flow), query[query.size() / 2], p95(query)};
  gFigures[{kind, page}] = f;
  state.counters["flow_median_ms"] = f.flowMedian;
  state.counters["flow_p95_ms"] = f.flowP95;
  state.counters["query_median_ms"] = f.queryMedian;
  state.counters["query_p95_ms"] = f.queryP95;
  state.counters["ratio"] = f.flowMedian / f.queryMedian;
  state.counters["rows_before"] = page == 1 ? 0.0 : static_cast<double>(before);
}

BENCHMARK(BM_Page)
    ->ArgNames({"kind", "page"})
    ->ArgsProduct({{kPrefix, kRubric, kWhere}, {1, 10, 50}})
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::string city;
  int scale = 110;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--city=", 7) == 0) city = argv[i] + 7;
    else if (std::strncmp(argv[i], "--scale=", 8) == 0) scale = std::max(1, std::atoi(argv[i] + 8));
    else rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  platform::setLogSink([](const std::string&) {});
  if (!openCity(city, scale)) return 1;
  chooseInputs();
  std::fprintf(stderr, "inputs: prefix '%s', rubric %d, where '%s'\n", gIn.prefix.c_str(), gIn.rubric, gIn.where.c_str());
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nkind     page   flow median/p95 ms   query median/p95 ms   flow/query\n");
  for (const auto& [key, f] : gFigures)
    std::printf("%-8s %4d   %7.2f / %7.2f    %7.2f / %7.2f     %.3f\n", kKindNames[key.first], key.second, f.flowMedian,
                f.flowP95, f.queryMedian, f.queryP95, f.flowMedian / f.queryMedian);
  benchmark::Shutdown();
  gApplication.reset();
  gTemp.reset();
  return 0;
}
