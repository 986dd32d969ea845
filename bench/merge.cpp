// Merging an update database of 100 000 rows into a city database (the incremental install's
// copy step, one transaction), reported as rows per second.
//   build/bench_merge

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "citykit/CitySchema.h"
#include "core/CityController.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"

namespace {

// Rows inserted into the update database: 40 000 + 30 000 + 10 000 + 10 000 + 5 000 + 5 000 = 100
// 000.
constexpr int kRows = 100000;

// Builds, once, an empty city database and an update database with the update schema. All update
// rows are written in a single transaction.
struct Fixture {
  platform::TempDir dir;
  std::string emptyCity, update;
  Fixture() {
    emptyCity = dir.file("empty.db3");
    update = dir.file("1.db3");
    if (!citykit::createCityDatabase(emptyCity)) std::abort();
    auto u = citykit::createCityDatabase(update);
    if (!u || !u->executeSimpleQuery(citykit::kUpdateSchemaSQL)) std::abort();
    u->executeSimpleQuery("BEGIN");
    sqlite3* db = u->db();
    // Prepares sql, then calls bind for i from 0 to n-1, stepping and resetting the statement
    // after each call.
    auto insert = [&](const char* sql, int n, auto bind) {
      sqlite3_stmt* s = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
      for (int i = 0; i < n; ++i) {
        bind(s, i);
        sqlite3_step(s);
        sqlite3_reset(s);
      }
      sqlite3_finalize(s);
    };
    // One 300-byte blob serves every tile row. SQLITE_STATIC is enough because the blob outlives
    // the inserts.
    std::string blob(300, 'x');
    // 40 000 firms, 30 000 houses, 10 000 streets, 10 000 phones, 5 000 tiles, 5 000 stops (full text).
    insert("INSERT INTO db_branch VALUES (?1, ?2, ?3)", 40000, [](sqlite3_stmt* s, int i) {
      // The ids start at 5 000 000 000, beyond 32 bits, so they are bound as int64.
      sqlite3_bind_int64(s, 1, 5000000000LL + i);
      std::string name = "Фирма «Рога и копыта» №" + std::to_string(i);
      sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      // Rows where i % 7 == 0 (0, 7, 14 and so on) get NULL in the third column.
      if (i % 7) sqlite3_bind_int(s, 3, i % 10); else sqlite3_bind_null(s, 3);
    });
    insert("INSERT INTO HouseInfo VALUES (?1, ?2, ?3)", 30000, [](sqlite3_stmt* s, int i) {
      sqlite3_bind_int(s, 1, i);
      sqlite3_bind_double(s, 2, i * 0.1 + 0.2);
      sqlite3_bind_double(s, 3, i * 1.7);
    });
    insert("INSERT INTO map_street VALUES (?1, ?2)", 10000, [](sqlite3_stmt* s, int i) {
      sqlite3_bind_int(s, 1, i);
      std::string name = "улица Д'Артаньяна " + std::to_string(i);
      sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    });
    insert("INSERT INTO db_phones VALUES (?1, ?2, 'p')", 10000, [](sqlite3_stmt* s, int i) {
      sqlite3_bind_int(s, 1, i);
      std::string phone = "+7 (3452) " + std::to_string(100000 + i);
      sqlite3_bind_text(s, 2, phone.c_str(), -1, SQLITE_TRANSIENT);
    });
    // ?3 is bound once and fills two columns.
    insert("INSERT INTO MapTiles VALUES (?1, ?2, ?3, NULL, ?3)", 5000, [&](sqlite3_stmt* s, int i) {
      sqlite3_bind_int(s, 1, i % 5);
      sqlite3_bind_int(s, 2, i);
      sqlite3_bind_blob(s, 3, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
    });
    insert("INSERT INTO dv_stops (id, name, x, y, type, uuoid, routes, near_stops) VALUES (?1, ?2, 1.5, 2.5, 29, ?3, '1,2', '')",
           5000, [](sqlite3_stmt* s, int i) {
             sqlite3_bind_int(s, 1, i);
             std::string name = "Остановка Площадь " + std::to_string(i);
             sqlite3_bind_text(s, 2, name.c_str(), -1, SQLITE_TRANSIENT);
             std::string uuoid = std::to_string(900000 + i);
             sqlite3_bind_text(s, 3, uuoid.c_str(), -1, SQLITE_TRANSIENT);
           });
    u->executeSimpleQuery("INSERT INTO version VALUES ('2', 1)");
    // Adds 100 DELETE statements. Their ids are 5 000 000 000 plus 0, 13, 26 up to 1 287, all
    // among the 40 000 branches inserted above.
    for (int i = 0; i < 100; ++i)
      u->executeQuery("INSERT INTO deleting VALUES (?1)", {Value("DELETE FROM db_branch WHERE id_branch = " + std::to_string(5000000000LL + i * 13))});
    u->executeSimpleQuery("COMMIT");
  }
};

// Each iteration copies the empty city over city.db3 with timing paused, so every merge starts
// from the same state. Only MergeUpdateDatabase is timed.
void BM_MergeUpdate(benchmark::State& state) {
  static Fixture f;
  std::string city = f.dir.file("city.db3");
  int64_t rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::copy_file(f.emptyCity, city, std::filesystem::copy_options::overwrite_existing);
    SQDB c, u;
    if (!c.openPath(city) || !u.openPath(f.update)) state.SkipWithError("open failed");
    state.ResumeTiming();
    auto stats = CityController::MergeUpdateDatabase(c.db(), u.db(), CityController::MergedTables());
    // A complete merge must report one row more than kRows.
    if (!stats.committed || stats.rowsCopied != kRows + 1) state.SkipWithError("merge incomplete");
    rows += stats.rowsCopied;
  }
  // kIsRate divides the summed rows by the elapsed time, giving rows per second.
  state.counters["rows_per_second"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
}

}  // namespace

// UseRealTime makes the rate use wall-clock time, which includes time spent waiting on the
// database files.
BENCHMARK(BM_MergeUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);
BENCHMARK_MAIN();
