// CityController's update merge: an update's databases copied into the city file in one transaction, deleting
// statements held to the merged tables. Apart because it is SQLite work alone, which the tools and tests run too.

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "core/CityController.h"
#include "core/CityControllerInternal.h"
#include "core/SQDB.h"
#include "core/SQLiteExtensions.h"
#include "core/SQLiteTransaction.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

using citycontroller::documents;
using citycontroller::kUpdateFolder;
using citycontroller::trimmed;
using citycontroller::unzipInto;
using platform::Log;

namespace {

std::string quoted(const std::string& identifier) {
  std::string q = "\"";
  for (char c : identifier) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

// A storage error that leaves the update unable to go on (as opposed to a statement that is wrong).
bool storageError(int code) {
  switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_NOMEM:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PERM:
    case SQLITE_ABORT:
      return true;
    default:
      return false;
  }
}

// ---- the check of the deleting statements ----

struct AuthContext {
  const std::set<std::string, std::less<>>* tables = nullptr;
  bool sawWrite = false;
  std::string refused;
};

bool harmlessFunction(const char* name) {
  static const char* const kAllowed[] = {"abs",    "coalesce", "ifnull", "instr",  "length", "like",  "glob",
                                         "lower",  "upper",    "ltrim",  "rtrim",  "trim",   "max",   "min",
                                         "nullif", "replace",  "round",  "substr", "substring", "typeof"};
  for (const char* a : kAllowed)
    if (strcasecmp(a, name) == 0) return true;
  return false;
}

int authorize(void* user, int action, const char* a, const char* b, const char* dbName, const char*) {
  auto* ctx = static_cast<AuthContext*>(user);
  auto known = [&](const char* t) { return t && ctx->tables->count(std::string_view(t)) > 0; };
  bool mainDb = !dbName || std::strcmp(dbName, "main") == 0;
  switch (action) {
    case SQLITE_DELETE:
      if (known(a) && mainDb) {
        ctx->sawWrite = true;
        return SQLITE_OK;
      }
      break;
    case SQLITE_UPDATE:
      if (known(a) && mainDb) {
        ctx->sawWrite = true;
        return SQLITE_OK;
      }
      break;
    case SQLITE_READ:
      if (known(a) && mainDb) return SQLITE_OK;
      break;
    case SQLITE_SELECT: return SQLITE_OK;
    case SQLITE_FUNCTION:
      if (b && harmlessFunction(b)) return SQLITE_OK;
      break;
    default: break;
  }
  if (ctx->refused.empty()) ctx->refused = "action " + std::to_string(action) + (a ? std::string(" on ") + a : "") + (b ? std::string(" ") + b : "");
  return SQLITE_DENY;
}

bool startsWithWord(std::string_view sql, const char* word) {
  size_t n = std::strlen(word);
  return sql.size() > n && strncasecmp(sql.data(), word, n) == 0 && std::isspace(static_cast<unsigned char>(sql[n]));
}

// Prepares one deleting statement under the check. Null (and logged) when it is refused.
sqlite3_stmt* prepareDeleting(sqlite3* db, const std::string& sql, const std::set<std::string, std::less<>>& tables) {
  std::string_view text = trimmed(sql);
  if (!startsWithWord(text, "DELETE") && !startsWithWord(text, "UPDATE")) {
    Log("update: refused deleting statement (not a DELETE or UPDATE): %s", sql.c_str());
    return nullptr;
  }
  AuthContext ctx;
  ctx.tables = &tables;
  sqlite3_set_authorizer(db, authorize, &ctx);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v2(db, text.data(), static_cast<int>(text.size()), &stmt, &tail);
  // Off again before stepping: the full-text tables prepare their own statements while they run.
  sqlite3_set_authorizer(db, nullptr, nullptr);
  if (rc != SQLITE_OK || !stmt) {
    Log("update: refused deleting statement: %s (%s%s%s)", sql.c_str(), sqlite3_errmsg(db),
        ctx.refused.empty() ? "" : ", ", ctx.refused.c_str());
    sqlite3_finalize(stmt);
    return nullptr;
  }
  std::string_view rest = tail ? trimmed(std::string_view(tail, text.data() + text.size() - tail)) : std::string_view();
  while (!rest.empty() && rest.front() == ';') rest = trimmed(rest.substr(1));
  if (!rest.empty() || !ctx.sawWrite) {
    Log("update: refused deleting statement (%s): %s", rest.empty() ? "writes nothing" : "more than one statement",
        sql.c_str());
    sqlite3_finalize(stmt);
    return nullptr;
  }
  return stmt;
}

bool tableExists(sqlite3* db, const std::string& table) {
  sqlite3_stmt* stmt = nullptr;
  bool found = false;
  if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", -1, &stmt, nullptr) ==
      SQLITE_OK) {
    sqlite3_bind_text(stmt, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    found = sqlite3_step(stmt) == SQLITE_ROW;
  }
  sqlite3_finalize(stmt);
  return found;
}

// An update database is one that a schema can be read from.
bool readableDatabase(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  bool ok = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW;
  sqlite3_finalize(stmt);
  return ok;
}

bool isUpdateDatabaseName(const std::string& name) {
  if (name.size() < 5 || name.compare(name.size() - 4, 4, ".db3") != 0 || name[0] < '1' || name[0] > '9') return false;
  return std::all_of(name.begin(), name.end() - 4, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

bool CityController::installUpdate(const std::string& archive, std::string* ver) {
  const std::string folder = documents(kUpdateFolder);
  platform::removeTree(folder);
  if (!platform::makeDirectories(folder)) return false;
  // Only the numbered databases are of use; anything else is skipped.
  bool ok = unzipInto(archive, folder, isUpdateDatabaseName, &diskFull_);
  std::string cityFile = documents(DownloadingCity->DBName + ".db3");
  if (ok && !platform::fileExists(cityFile)) {
    Log("city %d: no installed database to update", DownloadingCity->idnum);
    ok = false;
  }
  if (ok && !platform::fileExists(platform::joinPath(folder, "1.db3"))) {
    Log("city %d: the update holds no numbered database", DownloadingCity->idnum);
    ok = false;
  }
  if (ok) {
    SQDB city;
    std::string oldVer;
    const CityFileState state = city.openPath(cityFile) ? CheckCityDatabase(city.db(), &oldVer) : CityFileState::Unreadable;
    ok = state == CityFileState::Usable;
    if (!ok && state != CityFileState::Busy) Log("city %d: the installed database cannot take an update", DownloadingCity->idnum);
    // The merge waits for another process's write lock as the check did, and its commit for readers.
    if (ok) sqlite3_busy_timeout(city.db(), velkor::writerWaitMs());
    // All numbered databases form one update: the city moves to the new version whole, or not at all.
    SQLiteTransaction transaction(ok ? city.db() : nullptr, SQLiteTransaction::Begin::Immediate, "update");
    if (state == CityFileState::Busy || (ok && !transaction.active() && (sqlite3_errcode(city.db()) & 0xff) == SQLITE_BUSY)) {
      CityBeingWritten = true;
      Log("%s", velkor::beingWrittenText(cityFile).c_str());
    }
    ok = ok && transaction.active();
    // Reading the city (a journal played back) or taking its lock may have found the storage full.
    if (!ok && SQLiteTransaction::IsFullCode(sqlite3_errcode(city.db()))) diskFull_ = true;
    for (int n = 1; ok; ++n) {
      std::string path = platform::joinPath(folder, std::to_string(n) + ".db3");
      if (!platform::fileExists(path)) break;
      SQDB update;
      if (!update.openPath(path) || !readableDatabase(update.db())) {
        Log("update %d is not a database", n);
        ok = false;
        break;
      }
      MergeStats stats;
      MergeInto(city.db(), update.db(), TablesArray, stats);
      Log("update %d: %lld rows copied, %lld failed, %d deleting statements run, %d refused, %d failed", n,
          static_cast<long long>(stats.rowsCopied), static_cast<long long>(stats.rowsFailed), stats.deletesRun,
          stats.deletesRefused, stats.deletesFailed);
      if (stats.diskFull) diskFull_ = true;
      if (!stats.merged) ok = false;
    }
    if (ok) {
      // The update must leave a city of ours at a version it did not have before.
      CityFileState state = CheckCityDatabase(city.db(), ver);
      if (state != CityFileState::Usable || *ver == oldVer) {
        Log("city %d: the update leaves no new version; it is not kept", DownloadingCity->idnum);
        ok = false;
      }
    }
    ok = ok && transaction.commit();
    if (transaction.full()) diskFull_ = true;
  }  // an update not committed is rolled back here, before the city file closes
  platform::removeTree(folder);
  return ok;
}

CityController::MergeStats CityController::MergeUpdateDatabase(sqlite3* city, sqlite3* update,
                                                               const std::vector<std::string>& tables) {
  MergeStats stats;
  if (!city || !update) return stats;
  SQLiteTransaction transaction(city, SQLiteTransaction::Begin::Deferred, "update");
  if (!transaction.active()) return stats;
  MergeInto(city, update, tables, stats);
  stats.committed = stats.merged && transaction.commit();
  if (transaction.full()) stats.diskFull = true;
  return stats;
}

void CityController::MergeInto(sqlite3* city, sqlite3* update, const std::vector<std::string>& tables,
                               MergeStats& stats) {
  stats.merged = false;
  if (!city || !update || sqlite3_get_autocommit(city)) return;
  // After any error: is it one the update cannot go on from? SQLite may have rolled the whole
  // transaction back by itself (a full disk), and anything run after that would be saved alone.
  auto fatal = [&](int code) {
    if (SQLiteTransaction::IsFullCode(code)) stats.diskFull = true;
    if (sqlite3_get_autocommit(city)) {
      Log("update: the database ended the transaction (%s)", sqlite3_errstr(code));
      return true;
    }
    return storageError(code);
  };
  // The deleting statements may touch any merged table the city has, whether or not this update
  // ships rows for it: an update that only deletes carries no copy of the table.
  std::set<std::string, std::less<>> known;
  for (const auto& table : tables)
    if (tableExists(city, table)) known.insert(table);
  for (const auto& table : tables) {
    if (!tableExists(update, table)) continue;
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(update, ("SELECT * FROM " + quoted(table)).c_str(), -1, &select, nullptr) != SQLITE_OK) {
      Log("%s: %s", table.c_str(), sqlite3_errmsg(update));
      sqlite3_finalize(select);
      return;
    }
    int columns = sqlite3_column_count(select);
    std::string sql = "REPLACE INTO " + quoted(table) + " VALUES(";
    for (int c = 0; c < columns; ++c) sql += c ? ", ?" : "?";
    sql += ")";
    sqlite3_stmt* insert = nullptr;
    bool prepared = sqlite3_prepare_v2(city, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
    std::string prepareError = prepared ? "" : sqlite3_errmsg(city);
    int prepareCode = prepared ? SQLITE_OK : sqlite3_errcode(city);
    // The rows the version table holds after the copy: the update's own.
    std::vector<sqlite3_int64> copiedRows;
    bool failed = false;
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
      if (!prepared) {
        Log("%s: %s", table.c_str(), prepareError.c_str());
        fatal(prepareCode);
        ++stats.rowsFailed;
        failed = true;
        break;
      }
      for (int c = 0; c < columns; ++c) {
        Value v = SQColumn(select, c);
        if (v.isBytes() && v.bytes().empty()) v = Value();  // an empty blob is copied as NULL
        SQBind(insert, c + 1, v);
      }
      int step = sqlite3_step(insert);
      if (step == SQLITE_DONE || step == SQLITE_ROW) {
        ++stats.rowsCopied;
        copiedRows.push_back(sqlite3_last_insert_rowid(city));
      } else {
        Log("%s: %s", table.c_str(), sqlite3_errmsg(city));
        fatal(sqlite3_extended_errcode(city));
        ++stats.rowsFailed;
        failed = true;
        break;
      }
      sqlite3_reset(insert);
      sqlite3_clear_bindings(insert);
    }
    if (!failed && rc != SQLITE_DONE) {
      Log("%s: %s", table.c_str(), sqlite3_errmsg(update));
      failed = true;
    }
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    if (failed) return;
    if (table == "version" && !copiedRows.empty()) {
      // Only now that the update's version row is in does the old one go, so that no moment of the
      // transaction has a city without a version.
      std::vector<sqlite3_int64> old;
      sqlite3_stmt* rows = nullptr;
      if (sqlite3_prepare_v2(city, "SELECT rowid FROM version", -1, &rows, nullptr) == SQLITE_OK)
        while (sqlite3_step(rows) == SQLITE_ROW) {
          sqlite3_int64 id = sqlite3_column_int64(rows, 0);
          if (std::find(copiedRows.begin(), copiedRows.end(), id) == copiedRows.end()) old.push_back(id);
        }
      sqlite3_finalize(rows);
      sqlite3_stmt* del = nullptr;
      bool removed = sqlite3_prepare_v2(city, "DELETE FROM version WHERE rowid = ?1", -1, &del, nullptr) == SQLITE_OK;
      for (size_t i = 0; removed && i < old.size(); ++i) {
        sqlite3_bind_int64(del, 1, old[i]);
        removed = sqlite3_step(del) == SQLITE_DONE;
        sqlite3_reset(del);
      }
      if (!removed) {
        Log("version: %s", sqlite3_errmsg(city));
        fatal(sqlite3_extended_errcode(city));
      }
      sqlite3_finalize(del);
      if (!removed) return;
    }
  }

  if (tableExists(update, "deleting")) {
    // Open every known full-text table now: opening one runs statements the check would refuse.
    for (const auto& table : known) {
      sqlite3_stmt* touch = nullptr;
      sqlite3_prepare_v2(city, ("SELECT * FROM " + quoted(table) + " LIMIT 0").c_str(), -1, &touch, nullptr);
      sqlite3_finalize(touch);
    }
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(update, "SELECT str FROM deleting", -1, &rows, nullptr) != SQLITE_OK) {
      Log("deleting: %s", sqlite3_errmsg(update));
      sqlite3_finalize(rows);
      return;
    }
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
      const auto* t = sqlite3_column_text(rows, 0);
      if (!t) continue;
      std::string text(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(rows, 0)));
      sqlite3_stmt* stmt = prepareDeleting(city, text, known);
      if (!stmt) {
        ++stats.deletesRefused;
        continue;
      }
      int step = sqlite3_step(stmt);
      int code = sqlite3_extended_errcode(city);
      sqlite3_finalize(stmt);
      if (step == SQLITE_DONE || step == SQLITE_ROW) {
        ++stats.deletesRun;
        continue;
      }
      Log("%s", sqlite3_errmsg(city));
      ++stats.deletesFailed;
      // A statement that is merely wrong is skipped; one the storage refused ends the update.
      if (fatal(code)) {
        sqlite3_finalize(rows);
        return;
      }
    }
    sqlite3_finalize(rows);
    if (rc != SQLITE_DONE) {
      Log("deleting: %s", sqlite3_errmsg(update));
      return;
    }
  }
  stats.merged = !sqlite3_get_autocommit(city);
}
