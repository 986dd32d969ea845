// Directory query latency on a large synthetic city: what/where pages of four kinds and the firm card.
//
//   bench_queries [--city=FILE.db3] [--scale=N] [--plans] [--no-indexes] [benchmark flags]
//
// Without --city the city is generated into a temporary folder at --scale (default 110, over 100 000
// firms). The application's own search indexes are added to the file first, as after an install, and
// the size they add is printed (--no-indexes leaves the file as it is). Each benchmark cycles through a
// few inputs of its kind, times every call and reports the median and the 95th percentile in
// milliseconds as counters. --plans prints, for one call of each kind, every statement it ran with its
// time and the query plan of the slowest.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "citykit/CitySchema.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "core/SearchClass.h"
#include "core/SearchIndexes.h"
#include "platform/base/Files.h"
#include "platform/base/Strings.h"

namespace {

std::unique_ptr<platform::TempDir> gTemp;
std::unique_ptr<SQDB> gDB;
SearchClass* gSC = nullptr;

struct Inputs {
  std::vector<std::string> prefixes;                          // a common one-word prefix
  std::vector<std::pair<std::string, std::string>> twoWords;  // two words of a firm's name, its street
  std::vector<std::string> rubrics;                           // rubric names
  std::vector<std::string> wheres;                            // street and house number
  std::vector<int> firms;                                     // firms with the most offices
  std::vector<std::pair<int, std::string>> firmWheres;        // a chain and one of its streets
};
Inputs gIn;

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < s.size()) {
    size_t j = s.find(' ', i);
    if (j == std::string::npos) j = s.size();
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

std::string text(const SQRow& r, const char* key) { return platform::lookup(r, key).asText(); }

// Picks inputs from the city itself so that every kind has rows to find.
void chooseInputs() {
  SQDB& db = *gDB;
  // The most common first words of firm names give the common prefixes (their first three letters).
  std::map<std::string, int> first;
  for (const auto& r : db.resultsOfQuery("SELECT name FROM db_branch LIMIT 20000")) {
    auto w = words(text(r, "name"));
    if (!w.empty() && platform::charLength(w[0]) >= 3) ++first[platform::toLower(w[0])];
  }
  std::vector<std::pair<int, std::string>> byCount;
  for (const auto& [w, n] : first) byCount.push_back({n, w});
  std::sort(byCount.rbegin(), byCount.rend());
  for (size_t i = 0; i < byCount.size() && gIn.prefixes.size() < 5; ++i)
    gIn.prefixes.push_back(platform::prefixChars(byCount[i].second, 3));

  // Firms with two-word names and an office at a house: their words and the house's street.
  for (const auto& r : db.resultsOfQuery(
           "SELECT dbb.name as name, ms.name as street, mh.name as house FROM db_branch dbb "
           "JOIN db_office dbo ON dbo.id_branch = dbb.id_branch JOIN map_adress ma ON ma.id_adress = dbo.id_adress "
           "JOIN map_street ms ON ms.id_street = ma.id_street JOIN map_building mb ON mb.id_adress = ma.id_adress "
           "JOIN map_house mh ON mh.id_house = mb.id_house WHERE dbb.name LIKE '% %' AND dbb.id_branch % 997 = 1 "
           "LIMIT 5")) {
    auto w = words(text(r, "name"));
    // The street's own name, without "улица" or "переулок": its longest word.
    std::string street;
    for (const auto& s : words(text(r, "street")))
      if (platform::charLength(s) > platform::charLength(street)) street = s;
    gIn.twoWords.push_back({w[0] + " " + w[1], street});
    gIn.wheres.push_back(text(r, "street") + " " + text(r, "house"));
  }

  // The rubrics with the most offices.
  for (const auto& r : db.resultsOfQuery(
           "SELECT dr.name as name FROM db_rub dr JOIN dbl_office dblo ON dblo.idr = dr.idr GROUP BY dr.idr "
           "ORDER BY count(*) DESC LIMIT 5"))
    gIn.rubrics.push_back(text(r, "name"));

  // The firms with the most offices, and one street of each.
  for (const auto& r : db.resultsOfQuery(
           "SELECT dbo.id_branch as idf, (SELECT ms.name FROM db_office o2 JOIN map_adress ma ON ma.id_adress = "
           "o2.id_adress JOIN map_street ms ON ms.id_street = ma.id_street WHERE o2.id_branch = dbo.id_branch LIMIT 1) "
           "as street FROM db_office dbo GROUP BY dbo.id_branch ORDER BY count(*) DESC LIMIT 5")) {
    gIn.firms.push_back(platform::lookup(r, "idf").asInt());
    gIn.firmWheres.push_back({platform::lookup(r, "idf").asInt(), text(r, "street")});
  }
}

bool openCity(const std::string& path, int scale, bool indexes) {
  if (path.empty()) {
    gTemp = std::make_unique<platform::TempDir>();
    std::string file = gTemp->file("bench.db3");
    std::fprintf(stderr, "generating the synthetic city at scale %d...\n", scale);
    auto t0 = std::chrono::steady_clock::now();
    citykit::SynthCity city = citykit::makeSynthCity(scale, 2026);
    auto db = citykit::createCityDatabase(file);
    if (!db || !citykit::writeSynthCity(*db, city)) return false;
    db.reset();
    std::fprintf(stderr, "%zu firms written in %.0f s\n", city.firms.size(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return openCity(file, scale, indexes);
  }
  if (!platform::fileExists(path)) {
    std::fprintf(stderr, "no city file at %s\n", path.c_str());
    return false;
  }
  gDB = std::make_unique<SQDB>();
  if (!gDB->openPath(path)) return false;
  if (indexes) {
    const auto before = platform::fileSize(path);
    auto t0 = std::chrono::steady_clock::now();
    if (!SearchIndexes::ensure(*gDB)) return false;
    std::fprintf(stderr, "search indexes: %.1f MB added to the file's %.1f MB (%.0f ms)\n",
                 static_cast<double>(platform::fileSize(path) - before) / 1e6, static_cast<double>(before) / 1e6,
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::fprintf(stderr, "%d firms, %d offices, %d addresses\n", gDB->getIntEntry("SELECT count(*) FROM db_branch"),
               gDB->getIntEntry("SELECT count(*) FROM db_office"),
               gDB->getIntEntry("SELECT count(*) FROM map_adress"));
  return true;
}

// Times every call of `fn(i)` and reports the median and the 95th percentile in milliseconds.
void timed(benchmark::State& state, size_t inputs, const std::function<int(size_t)>& fn) {
  if (inputs == 0) {
    state.SkipWithError("the city gave no input of this kind");
    return;
  }
  std::vector<double> ms;
  size_t i = 0;
  int64_t rows = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    rows += fn(i++ % inputs);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  state.counters["rows"] = static_cast<double>(rows) / static_cast<double>(ms.size());
}

int pageCount(const SQRow& page) { return platform::lookup(page, "count").asInt(); }

void BM_PrefixPage(benchmark::State& state) {
  timed(state, gIn.prefixes.size(), [](size_t i) { return pageCount(gSC->what_where(gIn.prefixes[i], "", 0)); });
}
void BM_TwoWordsWithWherePage(benchmark::State& state) {
  timed(state, gIn.twoWords.size(), [](size_t i) {
    return pageCount(gSC->what_where(gIn.twoWords[i].first, gIn.twoWords[i].second, 0));
  });
}
void BM_RubricPage(benchmark::State& state) {
  timed(state, gIn.rubrics.size(), [](size_t i) { return pageCount(gSC->what_where(gIn.rubrics[i], "", 0)); });
}
void BM_WhereOnlyPage(benchmark::State& state) {
  timed(state, gIn.wheres.size(), [](size_t i) { return pageCount(gSC->what_where("", gIn.wheres[i], 0)); });
}
// A where text that nearly every address matches.
void BM_BroadWherePage(benchmark::State& state) {
  timed(state, 1, [](size_t) { return pageCount(gSC->what_where("", "улица", 0)); });
}
void BM_FirmCard(benchmark::State& state) {
  timed(state, gIn.firms.size(), [](size_t i) {
    return static_cast<int>(platform::lookup(gSC->get_firm(gIn.firms[i], std::nullopt), "offices").array().size());
  });
}
void BM_FirmCardWithWhere(benchmark::State& state) {
  timed(state, gIn.firmWheres.size(), [](size_t i) {
    return static_cast<int>(
        platform::lookup(gSC->get_firm(gIn.firmWheres[i].first, gIn.firmWheres[i].second), "offices").array().size());
  });
}

BENCHMARK(BM_PrefixPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoWordsWithWherePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RubricPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WhereOnlyPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BroadWherePage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirmCard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirmCardWithWhere)->Unit(benchmark::kMillisecond);

// ---- --plans: what each kind runs, how long each statement takes, and the slowest one's plan ----

struct Traced {
  std::string sql;
  double ms;
};
std::vector<Traced>* gTrace = nullptr;

int traceCallback(unsigned type, void*, void* p, void* x) {
  if (type != SQLITE_TRACE_PROFILE || !gTrace) return 0;
  auto* stmt = static_cast<sqlite3_stmt*>(p);
  // The full-text tables run statements of their own on their shadow tables; their time is inside
  // the statement that called them.
  const char* raw = sqlite3_sql(stmt);
  if (raw && std::strstr(raw, "'main'.")) return 0;
  char* sql = sqlite3_expanded_sql(stmt);
  gTrace->push_back({sql ? sql : "", static_cast<double>(*static_cast<sqlite3_int64*>(x)) / 1e6});
  sqlite3_free(sql);
  return 0;
}

void explain(const char* kind, const std::function<void()>& call) {
  std::vector<Traced> trace;
  gTrace = &trace;
  sqlite3_trace_v2(gDB->db(), SQLITE_TRACE_PROFILE, traceCallback, nullptr);
  call();
  sqlite3_trace_v2(gDB->db(), 0, nullptr, nullptr);
  gTrace = nullptr;
  double total = 0;
  for (const auto& t : trace) total += t.ms;
  std::printf("== %s: %zu statements, %.2f ms in SQLite\n", kind, trace.size(), total);
  if (trace.empty()) return;
  for (const auto& t : trace) std::printf("  %6.2f ms  %.110s\n", t.ms, t.sql.c_str());
  auto slowest = std::max_element(trace.begin(), trace.end(), [](auto& a, auto& b) { return a.ms < b.ms; });
  std::string shown = slowest->sql.size() > 400 ? slowest->sql.substr(0, 400) + "..." : slowest->sql;
  std::printf("slowest (%.2f ms): %s\n", slowest->ms, shown.c_str());
  sqlite3_stmt* stmt = nullptr;
  std::string eqp = "EXPLAIN QUERY PLAN " + slowest->sql;
  if (sqlite3_prepare_v2(gDB->db(), eqp.c_str(), -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW)
      std::printf("  plan: %s\n", reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3)));
  }
  sqlite3_finalize(stmt);
}

void printPlans() {
  if (!gIn.prefixes.empty()) explain("prefix page", [] { gSC->what_where(gIn.prefixes[0], "", 0); });
  if (!gIn.twoWords.empty())
    explain("two words with where", [] { gSC->what_where(gIn.twoWords[0].first, gIn.twoWords[0].second, 0); });
  if (!gIn.rubrics.empty()) explain("rubric page", [] { gSC->what_where(gIn.rubrics[0], "", 0); });
  if (!gIn.wheres.empty()) explain("where only", [] { gSC->what_where("", gIn.wheres[0], 0); });
  explain("broad where", [] { gSC->what_where("", "улица", 0); });
  if (!gIn.firms.empty()) explain("firm card", [] { gSC->get_firm(gIn.firms[0], std::nullopt); });
  if (!gIn.firmWheres.empty())
    explain("firm card with where", [] { gSC->get_firm(gIn.firmWheres[0].first, gIn.firmWheres[0].second); });
}

}  // namespace

int main(int argc, char** argv) {
  std::string city;
  int scale = 110;
  bool plans = false;
  bool indexes = true;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--city=", 7) == 0) city = argv[i] + 7;
    else if (std::strncmp(argv[i], "--scale=", 8) == 0) scale = std::max(1, std::atoi(argv[i] + 8));
    else if (std::strcmp(argv[i], "--plans") == 0) plans = true;
    else if (std::strcmp(argv[i], "--no-indexes") == 0) indexes = false;
    else rest.push_back(argv[i]);
  }
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  if (!openCity(city, scale, indexes)) return 1;
  SearchClass sc(*gDB);
  gSC = &sc;
  chooseInputs();
  std::fprintf(stderr, "inputs: prefixes");
  for (const auto& p : gIn.prefixes) std::fprintf(stderr, " '%s'", p.c_str());
  std::fprintf(stderr, "; rubrics");
  for (const auto& r : gIn.rubrics) std::fprintf(stderr, " '%s'", r.c_str());
  if (!gIn.twoWords.empty())
    std::fprintf(stderr, "; e.g. '%s' at '%s'; where '%s'", gIn.twoWords[0].first.c_str(),
                 gIn.twoWords[0].second.c_str(), gIn.wheres[0].c_str());
  std::fprintf(stderr, "\n");
  if (plans) printPlans();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gDB.reset();
  gTemp.reset();
  return 0;
}
