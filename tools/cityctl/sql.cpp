// cityctl sql FILE.db3 "SQL": the way to look inside a city file without the screens.

#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "citykit/Command.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

namespace {

// A city file whose change was cut short (a process killed while it updated the file) has the
// journal of that change beside it, and cannot be read until the change is undone. The first
// connection that may write does that as it reads, as the application does at its start; the
// tool does the same, says so, and only says what it found when it may not write.
// False when the tool has to stop.
bool undoUnfinishedChange(const std::string& path) {
  const std::string journal = path + "-journal";
  if (platform::fileSize(journal) <= 0 || !citykit::CommandArgs::hasCityFileHeader(path)) return true;
  std::string folder = std::filesystem::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  if (::access(path.c_str(), W_OK) != 0 || ::access(folder.c_str(), W_OK) != 0) {
    std::fprintf(stderr,
                 "cityctl sql: %s holds a change that was cut short (its journal %s is beside it); it can be read "
                 "once a process that may write the file and its folder has undone it, as velkor does at its start\n",
                 path.c_str(), journal.c_str());
    return false;
  }
  platform::LogCapture log;
  SQDB db;
  bool read = db.openPath(path) &&
              sqlite3_exec(db.db(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!read) {
    std::fprintf(stderr, "cityctl sql: %s holds a change that was cut short (its journal %s is beside it), and undoing it failed: %s\n",
                 path.c_str(), journal.c_str(), db.db() ? sqlite3_errmsg(db.db()) : "cannot open the file");
    return false;
  }
  // A journal that was no unfinished change (one left empty, say) stays: SQLite passes it by.
  if (!platform::fileExists(journal))
    std::fprintf(stderr, "cityctl sql: %s: a change that was cut short was undone from %s, as velkor does at its start\n",
                 path.c_str(), journal.c_str());
  return true;
}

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
  if (!undoUnfinishedChange(args.inputFile("FILE.db3"))) return 1;
  const std::string path = args.cityFile("FILE.db3");
  const std::string sql = args.required("SQL");
  // SQDB reports through the platform log; the tool reports the database's own message instead.
  platform::LogCapture log;
  SQDB db;
  if (!db.openPath(path)) {
    std::fprintf(stderr, "cityctl sql: %s\n", log.lines().empty() ? "cannot open the file" : log.lines().back().c_str());
    return 1;
  }
  std::vector<std::string> names;
  if (sqlite3_stmt* stmt = nullptr; sqlite3_prepare_v2(db.db(), sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) == SQLITE_OK) {
    for (int c = 0; stmt && c < sqlite3_column_count(stmt); ++c) names.push_back(sqlite3_column_name(stmt, c));
    sqlite3_finalize(stmt);
  }
  auto rows = db.resultsOfQueryArray(sql);
  int rc = sqlite3_errcode(db.db());
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) {
    std::fprintf(stderr, "cityctl sql: %s\n", sqlite3_errmsg(db.db()));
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
                 "Runs one SQL statement on a city file.\n"
                 "Works on update databases too; undoes a change that was cut short, as velkor does, when it may\n"
                 "write the file (and says so, or what it found when it may not); prints the rows tab-separated\n"
                 "under a header line; tabs and line breaks in cells as \\t and \\n, NULL as NULL, blobs as X'..'.",
                 runSql);
