#include "core/SQLiteTransaction.h"

#include <utility>

#include "platform/base/Log.h"

using platform::Log;

namespace {

bool exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
  Log("error at %s", sql);
  if (err) {
    Log("%s", err);
    sqlite3_free(err);
  }
  return false;
}

}  // namespace

SQLiteTransaction::SQLiteTransaction(sqlite3* db, Begin begin, std::string logName)
    : db_(db), logName_(std::move(logName)) {
  if (!db_) return;
  began_ = exec(db_, begin == Begin::Immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!began_ && IsFullCode(sqlite3_errcode(db_))) full_ = true;
}

SQLiteTransaction::~SQLiteTransaction() {
  // Only our own transaction: one that could not begin may sit inside someone else's.
  if (began_ && !ended_ && !sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
}

bool SQLiteTransaction::active() const { return began_ && !ended_ && !sqlite3_get_autocommit(db_); }

bool SQLiteTransaction::commit() {
  if (!began_ || ended_) return false;
  ended_ = true;
  // After a full disk or an I/O error SQLite may have rolled back by itself; what ran after that
  // ran outside any transaction, so there is nothing left to commit.
  if (sqlite3_get_autocommit(db_)) {
    Log("%s: the transaction was ended by the database; nothing is kept", logName_.c_str());
    return false;
  }
  if (exec(db_, "COMMIT")) return true;
  if (IsFullCode(sqlite3_errcode(db_))) full_ = true;
  if (!sqlite3_get_autocommit(db_)) exec(db_, "ROLLBACK");
  return false;
}

bool SQLiteTransaction::IsFullCode(int code) { return (code & 0xff) == SQLITE_FULL; }
