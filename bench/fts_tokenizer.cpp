// Our "icu" full-text tokenizer against SQLite's built-in "unicode61", both under FTS3, on the same
// 100 000 rows of Russian directory text: indexing them, and the same prefix queries on both.
// Targets: indexing within 2x, queries within 1.5x of the built-in.
//
//   build/bench_fts_tokenizer            (prints both timings and the ratios at the end)

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/SQLiteExtensions.h"

namespace {

// Number of generated rows; each BM_Index build inserts all of them, and the reporter prints it
// beside the indexing ratio.
constexpr int kRows = 100000;

// Builds the rows once, on the first call, and keeps them for the process. The fixed seed gives
// every run and every tokenizer the same text. Each row joins a kind, a name in «», a street, a
// house number from 1 to 200 and one extra, for example "Кафе «Уют», ул. Ленина, 17; доставка".
// One row in three also gets a second extra.
const std::vector<std::string>& rows() {
  static const std::vector<std::string> all = [] {
    // The same word appears in two cases here, and both are queried later as каф* and КАФЕ*.
    const char* kinds[] = {"Кафе", "КАФЕ", "Ресторан", "Аптека", "Магазин", "Салон красоты", "Автосервис",
                           "ООО", "ИП", "Стоматология", "Парикмахерская", "Кофейня", "Пекарня", "Гостиница"};
    // Several names contain ё, which the prefixes берёз* and ёлоч* query.
    const char* names[] = {"Ромашка", "Берёзка", "Ёлочка", "Сибирь", "Восток", "Метелица", "Лукоморье",
                           "Уют", "Престиж", "Надежда", "Золотой ключик", "Старый город", "Калина", "Радуга",
                           "Айсберг", "Фортуна", "Жемчужина", "Шоколадница", "Теремок", "Ладья"};
    // Abbreviations appear both with a space after the period and without one, as in ул.Советская.
    const char* streets[] = {"ул. Ленина", "пр-т Мира", "ул.Советская", "Красный проспект", "ул. Гоголя",
                             "пер. Пушкина", "ул. Кирова", "Октябрьская магистраль", "ул. Фрунзе", "площадь Маркса"};
    const char* extras[] = {"круглосуточно", "доставка", "бизнес-ланч", "Wi-Fi", "парковка", "оплата картой",
                            "без выходных", "обеды", "банкеты", "скидки"};
    std::mt19937 rng(2024);
    // arr binds by reference to the array itself, so sizeof gives its element count. For kinds,
    // which has 14 entries, the index is rng() % 14.
    auto pick = [&](auto& arr) { return std::string(arr[rng() % (sizeof arr / sizeof arr[0])]); };
    std::vector<std::string> out;
    out.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      std::string s = pick(kinds) + " «" + pick(names) + "», " + pick(streets) + ", " +
                      std::to_string(1 + rng() % 200) + "; " + pick(extras);
      if (rng() % 3 == 0) s += ", " + pick(extras);
      out.push_back(std::move(s));
    }
    return out;
  }();
  return all;
}

// The trailing * makes each term an FTS3 prefix query. The list mixes upper and lower case and
// includes ё.
const char* const kPrefixes[] = {"каф*", "КАФЕ*", "рома*", "берёз*", "ёлоч*", "ул*", "лен*", "мир*",
                                 "дост*", "кругл*", "сиб*", "пек*", "гост*", "апт*", "салон*", "зол*",
                                 "шок*", "ладь*", "фор*", "пар*"};

// The database is in memory, so no disk I/O enters the timings.
sqlite3* openMemory() {
  velkor::registerCityFileLayer();  // gives every new connection the "icu" tokenizer
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  return db;
}

// Creates the FTS3 table with the given tokenizer argument and aborts with SQLite's message if the
// tokenizer is not known. It then inserts every row inside one explicit transaction, so each
// insert does not become a transaction of its own.
void buildIndex(sqlite3* db, const char* tokenizer) {
  std::string create = std::string("CREATE VIRTUAL TABLE f USING fts3 (body, tokenize=") + tokenizer + ")";
  if (sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
    std::abort();
  }
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO f (body) VALUES (?1)", -1, &ins, nullptr);
  for (const auto& r : rows()) {
    // SQLITE_STATIC is enough because the strings live in rows()' static vector for the whole
    // process.
    sqlite3_bind_text(ins, 1, r.data(), static_cast<int>(r.size()), SQLITE_STATIC);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// 2: ours with a locale outside the shortcut's list, so every text goes through ICU's iterator.
const char* tokenizerArg(int which) { return which == 0 ? "icu ru_RU" : which == 1 ? "unicode61" : "icu fi"; }
// Label shown in the table for each argument: 0, 1 or 2.
const char* label(int64_t which) { return which == 0 ? "icu" : which == 1 ? "unicode61" : "icu, ICU iterator only"; }

// Argument 0 is ours, 1 is the built-in and 2 is ours forced through ICU's iterator. rows() is
// called first so that generating the text is not timed. Timing is paused around closing the
// database, so the measured time covers opening, creating the table and inserting.
void BM_Index(benchmark::State& state) {
  rows();
  for (auto _ : state) {
    sqlite3* db = openMemory();
    buildIndex(db, tokenizerArg(static_cast<int>(state.range(0))));
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  // Makes the library report rows indexed per second.
  state.SetItemsProcessed(state.iterations() * kRows);
  state.SetLabel(label(state.range(0)));
}

// Each tokenizer's index is built once, outside the timed loop, and kept in a static map keyed by
// the argument, so repeated runs reuse it. db is a reference into the map, so the assignment below
// stores the new connection there.
void BM_PrefixQueries(benchmark::State& state) {
  static std::map<int64_t, sqlite3*> built;
  sqlite3*& db = built[state.range(0)];
  if (!db) {
    db = openMemory();
    buildIndex(db, tokenizerArg(static_cast<int>(state.range(0))));
  }
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM f WHERE f MATCH ?1", -1, &q, nullptr);
  int64_t found = 0;
  for (auto _ : state) {
    // One pass runs all 20 prefixes. found sums their match counts.
    for (const char* p : kPrefixes) {
      sqlite3_bind_text(q, 1, p, -1, SQLITE_STATIC);
      if (sqlite3_step(q) == SQLITE_ROW) found += sqlite3_column_int64(q, 0);
      sqlite3_reset(q);
    }
  }
  sqlite3_finalize(q);
  benchmark::DoNotOptimize(found);
  // Matches per pass, which can be set beside the other tokenizer's figure to see whether both
  // found the same rows.
  state.counters["rows_per_pass"] = static_cast<double>(found) / static_cast<double>(state.iterations());
  state.SetLabel(label(state.range(0)));
}

// Iterations(5) adds "/iterations:5" to the names, and the reporter looks those names up.
BENCHMARK(BM_Index)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrefixQueries)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Prints the ratios of ours to the built-in after the usual table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Records each run's adjusted real time under its name before printing it as usual.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times_[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  // ratio gives -1 when either run is missing, for instance when filtered out, or when the divisor
  // is 0. A -1 fails the >= 0 test, so the target prints NOT MET.
  void Finalize() override {
    ConsoleReporter::Finalize();
    auto ratio = [&](const char* a, const char* b) {
      auto ia = times_.find(a), ib = times_.find(b);
      return ia == times_.end() || ib == times_.end() || ib->second == 0 ? -1.0 : ia->second / ib->second;
    };
    double idx = ratio("BM_Index/0/iterations:5", "BM_Index/1/iterations:5");
    double qry = ratio("BM_PrefixQueries/0", "BM_PrefixQueries/1");
    std::printf("\nicu / unicode61, indexing %d rows: %.2fx (target <= 2.0x) %s\n", kRows, idx,
                idx >= 0 && idx <= 2.0 ? "MET" : "NOT MET");
    std::printf("(ICU iterator on every text / unicode61, indexing: %.2fx)\n",
                ratio("BM_Index/2/iterations:5", "BM_Index/1/iterations:5"));
    std::printf("icu / unicode61, %zu prefix queries: %.2fx (target <= 1.5x) %s\n",
                sizeof kPrefixes / sizeof kPrefixes[0], qry, qry >= 0 && qry <= 1.5 ? "MET" : "NOT MET");
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

// Runs with RatioReporter so that the ratios print after the table.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
