/*
 * Wraps one SQLite connection opened through velkor::openCityDatabase and sends every prepared
 * statement through run, which binds Values, steps with a busy retry and turns rows into
 * dictionaries or arrays; the single-value getters sit on top of it. A process-wide refusal
 * counter grows whenever a statement gives up on a busy file and is shared with SQLockWatch. While
 * any watch lives and the counter has passed the outermost watch's starting count, run refuses new
 * statements. Until open succeeds, db_ is null and every query logs and returns false or empty.
 */
#include "core/SQDB.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "core/SQLiteExtensions.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

using platform::Log;

SQDB::~SQDB() {
  if (db_) sqlite3_close_v2(db_);
}

namespace {
// City names reach open() from the server's city list: keep them inside the Documents folder.
bool safeName(const std::string& name) {
  // Rejects empty names, absolute paths and embedded NULs. The loop then rejects any ".."
  // component, so "a/../b" fails while "a..b" passes.
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t slash = name.find('/', start);
    std::string part = name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (part == "..") return false;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return true;
}
}  // namespace

namespace {
// Only ever grows, and counts refusals from every connection in the process.
std::atomic<uint64_t> refusals{0};
// The live watches, and the count of refusals when the outermost of them began.
std::atomic<int> watches{0};
// Written only by the watch that raises watches from 0, so nested watches share the outermost
// watch's baseline.
std::atomic<uint64_t> outermostStart{0};

std::function<void(const std::string&)>& refusalHandler() {
  static std::function<void(const std::string&)> handler;
  return handler;
}
}  // namespace

uint64_t SQDB::lockRefusals() { return refusals.load(); }

void SQDB::noteLockRefusal(const std::string& path) {
  ++refusals;
  if (const auto& handler = refusalHandler()) handler(path);
}

void SQDB::setLockRefusalHandler(std::function<void(const std::string& path)> handler) {
  refusalHandler() = std::move(handler);
}

SQLockWatch::SQLockWatch() : start_(refusals.load()) {
  // watches++ yields the old count; 0 means this watch is the outermost.
  if (watches++ == 0) outermostStart = start_;
}

SQLockWatch::~SQLockWatch() { --watches; }

bool SQLockWatch::refused() const { return refusals.load() > start_; }

// Example: the outermost watch began at 3 refusals and a statement times out, making 4. From then
// until every watch ends, run refuses statements, and each of those refusals raises the count
// again.
bool SQLockWatch::holding() { return watches.load() > 0 && refusals.load() > outermostStart.load(); }

bool SQDB::open(const std::string& name) {
  if (!safeName(name)) {
    // Only the part before any NUL is logged; with no NUL, find gives npos and the whole name is
    // kept.
    Log("%s", ("refusing to open a database named \"" + name.substr(0, name.find('\0')) + "\"").c_str());
    return false;
  }
  return openPath(platform::joinPath(platform::documentsPath(), name + ".db3"));
}

bool SQDB::openPath(const std::string& path) {
  // Recorded before the attempt, so a failed open still leaves dbpath() naming the path.
  dbpath_ = path;
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
  int rc = velkor::openCityDatabase(path.c_str(), &db_);
  if (rc != SQLITE_OK) {
    // A handle that failed to open may still exist and carry a more specific message; it must be
    // closed all the same.
    Log("%s", db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    return false;
  }
  // A collation failure is logged but does not fail the open.
  if (!executeQuery("SELECT icu_load_collation('ru_RU', 'RUSSIAN');"))
    Log("RUSSIAN collation could not be loaded for %s: sorted queries will fail", path.c_str());
  return true;
}

int SQBind(sqlite3_stmt* stmt, int index, const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return sqlite3_bind_null(stmt, index);
    case Value::Type::Bool:
    // Bools share the integer path and bind whatever asInt64 returns for them.
    case Value::Type::Int: return sqlite3_bind_int64(stmt, index, v.asInt64());
    case Value::Type::Double: return sqlite3_bind_double(stmt, index, v.asDouble());
    case Value::Type::Text:
      // SQLITE_TRANSIENT makes SQLite copy the bytes, so the Value need not outlive the statement.
      return sqlite3_bind_text(stmt, index, v.text().data(), static_cast<int>(v.text().size()), SQLITE_TRANSIENT);
    case Value::Type::Bytes:
      // A zero-length blob stays a blob, not NULL: bind_blob with a null pointer would give NULL.
      if (v.bytes().empty()) return sqlite3_bind_zeroblob(stmt, index, 0);
      return sqlite3_bind_blob(stmt, index, v.bytes().data(), static_cast<int>(v.bytes().size()), SQLITE_TRANSIENT);
    default: return sqlite3_bind_null(stmt, index);
  }
}

Value SQColumn(sqlite3_stmt* stmt, int col) {
  switch (sqlite3_column_type(stmt, col)) {
    case SQLITE_INTEGER: return Value(static_cast<int64_t>(sqlite3_column_int64(stmt, col)));
    case SQLITE_FLOAT: return Value(sqlite3_column_double(stmt, col));
    case SQLITE_TEXT: {
      const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
      int n = sqlite3_column_bytes(stmt, col);
      // A null text pointer yields an empty string rather than a read through null.
      return Value(std::string(p ? p : "", p ? static_cast<size_t>(n) : 0));
    }
    case SQLITE_BLOB: {
      const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, col));
      int n = sqlite3_column_bytes(stmt, col);
      // SQLite gives a null pointer for a zero-length blob; that still becomes empty Bytes, not a
      // null Value.
      if (!p || n <= 0) return Value(Value::Bytes{});
      return Value(Value::Bytes(p, p + n));
    }
    default: return Value();
  }
}

bool SQDB::run(const std::string& sql, const SQParams& params, Form form, std::vector<SQRow>* dicts,
               std::vector<SQArrayRow>* arrays) {
  if (!db_) {
    Log("error at: %s", sql.c_str());
    Log("%s", "database is not open");
    return false;
  }
  // Checked before preparing, so a held-back statement never touches the file.
  if (SQLockWatch::holding()) {
    // The writer that made an earlier statement give up is most likely still there: this one would
    // only wait for it again.
    Log("not run while another process holds the file: %s", sql.c_str());
    noteLockRefusal(dbpath_);
    return false;
  }
  sqlite3_stmt* stmt = nullptr;
  const int prepared = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (prepared != SQLITE_OK || !stmt) {
    // The Exec form skips the "error at" line here but still logs SQLite's message.
    if (form != Form::Exec) Log("error at: %s", sql.c_str());
    Log("%s", sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    // Reading the schema found the file locked.
    if (prepared == SQLITE_BUSY) noteLockRefusal(dbpath_);
    return false;
  }
  // SQLite parameters are 1-based, so params[0] binds ?1.
  for (size_t i = 0; i < params.size(); ++i) {
    if (SQBind(stmt, static_cast<int>(i + 1), params[i]) != SQLITE_OK) {
      // More values than the statement has parameters: a caller's mistake, never run half-bound.
      Log("error at: %s", sql.c_str());
      Log("%s", sqlite3_errmsg(db_));
      sqlite3_finalize(stmt);
      return false;
    }
  }

  int busy = 0;
  for (;;) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      // Exec finalizes at the first row, so later rows of the statement are never stepped.
      if (form == Form::Exec) {
        sqlite3_finalize(stmt);
        return true;
      }
      int n = sqlite3_data_count(stmt);
      if (form == Form::Dicts) {
        SQRow row;
        for (int c = 0; c < n; ++c) {
          Value v = SQColumn(stmt, c);
          // NULL columns get no key. When two columns share a name, the later one overwrites the
          // earlier.
          if (!v.isNull()) row[sqlite3_column_name(stmt, c)] = std::move(v);
        }
        dicts->push_back(std::move(row));
      } else {
        SQArrayRow row;
        row.reserve(static_cast<size_t>(n));
        for (int c = 0; c < n; ++c) row.push_back(SQColumn(stmt, c));
        arrays->push_back(std::move(row));
      }
      continue;
    }
    if (rc == SQLITE_DONE) {
      sqlite3_finalize(stmt);
      return true;
    }
    // Each busy answer sleeps 100 ms. The 11th gives up after about 1.1 s of sleeping in all, and
    // counts as a lock refusal.
    if (rc == SQLITE_BUSY) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (++busy >= 11) {
        Log("timeout for query: %s", sql.c_str());
        Log("%s", sqlite3_errmsg(db_));
        sqlite3_finalize(stmt);
        noteLockRefusal(dbpath_);
        return false;
      }
      continue;
    }
    // Any other step result ends the statement as a failure without counting a refusal.
    Log("error at: %s", sql.c_str());
    if (form == Form::Exec) Log("%s", sqlite3_errmsg(db_));
    else Log("%i %s", rc, sqlite3_errmsg(db_));
    sqlite3_finalize(stmt);
    return false;
  }
}

bool SQDB::executeQuery(const std::string& sql, const SQParams& params) {
  return run(sql, params, Form::Exec, nullptr, nullptr);
}

bool SQDB::executeSimpleQuery(const std::string& sql) {
  // Runs through sqlite3_exec, which may carry several statements, with no busy retry, lock watch
  // or refusal counting.
  if (!db_) {
    Log("error at %s", sql.c_str());
    return false;
  }
  char* err = nullptr;
  if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) == SQLITE_OK) return true;
  Log("error at %s", sql.c_str());
  if (err) {
    Log("%s", err);
    sqlite3_free(err);
  }
  return false;
}

std::vector<SQRow> SQDB::resultsOfQuery(const std::string& sql, const SQParams& params) {
  std::vector<SQRow> rows;
  // The result of run is ignored. Rows stepped before a failure are still returned, so an empty or
  // short vector does not by itself mean the data is absent.
  run(sql, params, Form::Dicts, &rows, nullptr);
  return rows;
}

std::vector<SQArrayRow> SQDB::resultsOfQueryArray(const std::string& sql, const SQParams& params) {
  std::vector<SQArrayRow> rows;
  run(sql, params, Form::Arrays, nullptr, &rows);
  return rows;
}

namespace {
// The first value of the first row; a NULL there counts as no row.
const Value* firstValue(const std::vector<SQArrayRow>& rows) {
  if (rows.empty() || rows.front().empty() || rows.front().front().isNull()) return nullptr;
  return &rows.front().front();
}
}  // namespace

int SQDB::getIntEntry(const std::string& sql, const SQParams& params) {
  auto rows = resultsOfQueryArray(sql, params);
  const Value* v = firstValue(rows);
  // kNoInt stands for both no row and a NULL first cell.
  return v ? v->asInt() : kNoInt;
}

float SQDB::getFloatEntry(const std::string& sql, const SQParams& params) {
  auto rows = resultsOfQueryArray(sql, params);
  const Value* v = firstValue(rows);
  return v ? v->asFloat() : kNoFloat;
}

std::string SQDB::getStringEntry(const std::string& sql, const SQParams& params, bool* found) {
  auto rows = resultsOfQueryArray(sql, params);
  const Value* v = firstValue(rows);
  if (found) *found = v != nullptr;
  return v ? v->asText() : std::string();
}

Value::Bytes SQDB::getBlobEntry(const std::string& sql, const SQParams& params, bool* found) {
  auto rows = resultsOfQueryArray(sql, params);
  const Value* v = firstValue(rows);
  if (found) *found = v != nullptr;
  if (!v) return {};
  if (v->isBytes()) return v->bytes();
  // Any value that is not bytes goes through asText and comes back as its bytes.
  std::string t = v->asText();
  return Value::Bytes(t.begin(), t.end());
}

bool SQDB::doesTableExist(const std::string& table) {
  // Embedded quotes are doubled, so a"b becomes "a""b" and cannot close the identifier early.
  std::string quoted = "\"";
  for (char c : table) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  auto rows = resultsOfQuery("SELECT COUNT(*) as C FROM " + quoted);
  // A missing table fails inside run and leaves rows empty, so the result is false; a table with
  // no rows also gives false, since COUNT(*) is 0.
  return !rows.empty() && platform::lookup(rows.front(), "C").asInt64() != 0;
}
