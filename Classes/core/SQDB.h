#pragma once
// One SQLite connection to a city (or update) database in the Documents folder.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/base/Value.h"

using platform::Value;

// A row of the dictionary form: NULL columns have no key. Callers may add keys.
using SQRow = Value::Dict;
// A row of the list form: one cell per column, NULL as a null cell.
using SQArrayRow = Value::Array;
// Values bound to the statement's parameters (?1, ?2, ...), in order.
using SQParams = std::vector<Value>;

class SQDB {
 public:
  SQDB() = default;
  ~SQDB();
  SQDB(const SQDB&) = delete;
  SQDB& operator=(const SQDB&) = delete;

  // Opens (creating when missing) DocPath/<name>.db3 and loads the RUSSIAN collation.
  bool open(const std::string& name);
  // Opens a file by its full path, the same way (tools, tests, the update merge).
  bool openPath(const std::string& path);

  bool executeQuery(const std::string& sql, const SQParams& params = {});
  bool executeSimpleQuery(const std::string& sql);
  std::vector<SQRow> resultsOfQuery(const std::string& sql, const SQParams& params = {});
  std::vector<SQArrayRow> resultsOfQueryArray(const std::string& sql, const SQParams& params = {});

  static constexpr int kNoInt = 2147483647;
  static constexpr float kNoFloat = 3.4028235e38f;
  int getIntEntry(const std::string& sql, const SQParams& params = {});
  float getFloatEntry(const std::string& sql, const SQParams& params = {});
  // Empty optional-like: `found` tells whether a value came back.
  std::string getStringEntry(const std::string& sql, const SQParams& params = {}, bool* found = nullptr);
  Value::Bytes getBlobEntry(const std::string& sql, const SQParams& params = {}, bool* found = nullptr);

  // True only when the table has at least one row; a missing table is a logged error.
  bool doesTableExist(const std::string& table);

  const std::string& dbpath() const { return dbpath_; }
  sqlite3* db() const { return db_; }

  // A statement that still found its file locked by another process when its wait ended gave up
  // "for the lock": its empty or short answer is no answer about the file. Every such statement of
  // the process is counted, whatever its connection, so that a watch (SQLockWatch) can tell a file
  // being written from one that holds nothing to show.
  static uint64_t lockRefusals();
  // Counts a refusal of a statement stepped outside this class (on db()) that got the busy answer.
  static void noteLockRefusal(const std::string& path);
  // Called after each refusal, once its statement is finished (none: nothing is called). A tool
  // ends its command there; the application leaves it to the watch of what the person does.
  static void setLockRefusalHandler(std::function<void(const std::string& path)> handler);

 private:
  enum class Form { Exec, Dicts, Arrays };
  bool run(const std::string& sql, const SQParams& params, Form form, std::vector<SQRow>* dicts,
           std::vector<SQArrayRow>* arrays);

  std::string dbpath_;
  sqlite3* db_ = nullptr;
};

// Watches the statements run while it lives, on every connection: one thing a person does, or
// one command of a tool. A statement that gave up for the lock (see SQDB::lockRefusals) ends the
// reading of the file for every live watch: later statements are not run (each would wait again
// for the same writer) and count as refused themselves, so that what was read is known to be no
// answer. Watches nest; the outermost one decides when the reading ends.
class SQLockWatch {
 public:
  SQLockWatch();
  ~SQLockWatch();
  SQLockWatch(const SQLockWatch&) = delete;
  SQLockWatch& operator=(const SQLockWatch&) = delete;

  // A statement since this watch began gave up for the lock, or was not run after one did.
  bool refused() const;
  // Whether statements are held back now: a live watch saw a refusal.
  static bool holding();

 private:
  uint64_t start_;
};

// Binds `v` to parameter `index` of `stmt` with the value's own storage class.
int SQBind(sqlite3_stmt* stmt, int index, const Value& v);
// Reads column `col` of the current row by its storage class; NULL gives a null value.
Value SQColumn(sqlite3_stmt* stmt, int col);
