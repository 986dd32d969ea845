// cityctl sql FILE.db3 "SQL": the way to look inside a city file without the screens.

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "citykit/Command.h"
#include "core/SQDB.h"
#include "core/SQLiteExtensions.h"
#include "platform/base/Log.h"

namespace {

// A cell as one line of text: tabs and line breaks escaped so columns stay apart, blobs in hex.
std::string cellText(const Value& v) {
  if (v.isNull()) return "NULL";
  if (v.isBytes()) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "X'";
    for (uint8_t b : v.bytes()) {
      out += hex[b >> 4];
      out += hex[b & 15];
    }
    return out + "'";
  }
  std::string out;
  for (char c : v.asText()) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

int runSql(const citykit::CommandArgs& args) {
  // Checked first: opening would create an empty database, and a mistyped name must leave no file.
  const std::string path = args.cityFile("FILE.db3");
  const std::string sql = args.required("SQL");
  // SQDB reports through the platform log; the tool reports the database's own message instead.
  platform::LogCapture log;
  SQDB db;
  if (!db.openPath(path)) {
    std::fprintf(stderr, "cityctl sql: %s\n", log.lines().empty() ? "cannot open the file" : log.lines().back().c_str());
    return 1;
  }
  // Another process holding the file (a change of its own, a commit) is waited for as every reader
  // of it waits, once, by SQLite itself: the statement is stepped here rather than through the
  // query layer, whose retries would repeat the whole wait.
  sqlite3_busy_timeout(db.db(), velkor::writerWaitMs());
  std::vector<std::string> names;
  const char* tail = nullptr;
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db.db(), sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
  // A statement that does not read, or names what the file does not hold, is the argument's fault;
  // a busy or broken file is not.
  if (rc == SQLITE_ERROR) args.reject("SQL", sqlite3_errmsg(db.db()));
  if (rc == SQLITE_OK && !stmt) args.reject("SQL", "holds no statement");
  std::vector<SQArrayRow> rows;
  if (rc == SQLITE_OK) {
    for (int c = 0; c < sqlite3_column_count(stmt); ++c) names.push_back(sqlite3_column_name(stmt, c));
    // Only the first statement would run: a second one is refused before either does, so that a
    // combined change is never applied in part. Blanks, comments and empty statements prepare to nothing.
    sqlite3_stmt* next = nullptr;
    const int more = sqlite3_prepare_v2(db.db(), tail, static_cast<int>(sql.data() + sql.size() - tail), &next, nullptr);
    sqlite3_finalize(next);
    if (more != SQLITE_OK || next) {
      sqlite3_finalize(stmt);
      args.reject("SQL", "more follows the first statement; give one statement at a time");
    }
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      SQArrayRow& row = rows.emplace_back();
      for (int c = 0; c < sqlite3_data_count(stmt); ++c) row.push_back(SQColumn(stmt, c));
    }
  }
  const std::string error = sqlite3_errmsg(db.db());
  sqlite3_finalize(stmt);
  // A statement run alone is undone whole when it cannot finish, its change and its rows with it.
  if ((rc & 0xff) == SQLITE_BUSY) {
    std::fprintf(stderr, "cityctl sql: %s\n", velkor::beingWrittenText(path).c_str());
    return 1;
  }
  if (rc != SQLITE_DONE) {
    std::fprintf(stderr, "cityctl sql: %s\n", error.c_str());
    return 1;
  }
  if (!names.empty()) {
    std::string line;
    for (size_t c = 0; c < names.size(); ++c) line += (c ? "\t" : "") + names[c];
    std::printf("%s\n", line.c_str());
  }
  for (const auto& row : rows) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) line += (c ? "\t" : "") + cellText(row[c]);
    std::printf("%s\n", line.c_str());
  }
  return 0;
}

}  // namespace

REGISTER_COMMAND("sql", "FILE.db3 SQL",
                 "Runs one SQL statement on a city file (refusing any text after it but blanks and comments).\n"
                 "Works on update databases too; undoes a change that was cut short, as velkor does, when it may\n"
                 "write the file (and says so, or what it found when it may not); prints the rows tab-separated\n"
                 "under a header line; tabs and line breaks in cells as \\t and \\n, NULL as NULL, blobs as X'..'.\n" +
                     std::string(citykit::CommandArgs::kDashedArgumentHelp),
                 runSql);
