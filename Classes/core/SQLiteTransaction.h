#pragma once
// A transaction on one SQLite connection that no early return can leave open: it begins when made
// and rolls back when it goes out of scope uncommitted, unless SQLite has already ended it itself.

#include <sqlite3.h>

#include <string>

class SQLiteTransaction {
 public:
  enum class Begin {
    Deferred,   // BEGIN: the write lock comes with the first write
    Immediate,  // BEGIN IMMEDIATE: the write lock now, so that a busy file shows before any work
  };
  // Begins on `db`; with no connection there is nothing to begin. `logName` heads what the log says
  // of it.
  SQLiteTransaction(sqlite3* db, Begin begin, std::string logName);
  ~SQLiteTransaction();
  SQLiteTransaction(const SQLiteTransaction&) = delete;
  SQLiteTransaction& operator=(const SQLiteTransaction&) = delete;

  // It began and is still open: not committed, and not ended by SQLite after an error.
  bool active() const;
  // True when committed. Otherwise nothing of it is kept: SQLite had ended it, or the COMMIT failed
  // and it was rolled back.
  bool commit();
  // The BEGIN or the COMMIT failed because the storage has no room left.
  bool full() const { return full_; }

  // Whether a result code (primary or extended) says the storage has no room left.
  static bool IsFullCode(int code);

 private:
  sqlite3* db_;
  std::string logName_;
  bool began_ = false;
  bool ended_ = false;
  bool full_ = false;
};
