// CityController's file checks: what a city file says of itself, a city validated by it, leftovers removed. Apart
// because the list, the start-up and the switch of city judge files by them without any download running.

#include <filesystem>

#include "application/Application.h"
#include "core/CityController.h"
#include "core/CityControllerInternal.h"
#include "core/SQDB.h"
#include "core/SQLiteExtensions.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"

using citycontroller::kInstallFolder;
using citycontroller::kUpdateFolder;
using platform::Log;

namespace {

// The connection waits for a writer's lock, as a reader does, only while the file is judged: the
// queries run on it afterwards keep their own retries.
class WriterWait {
 public:
  WriterWait(sqlite3* db, bool wait) : db_(db) { sqlite3_busy_timeout(db_, wait ? velkor::writerWaitMs() : 0); }
  ~WriterWait() { sqlite3_busy_timeout(db_, 0); }
  WriterWait(const WriterWait&) = delete;
  WriterWait& operator=(const WriterWait&) = delete;

 private:
  sqlite3* db_;
};

CityController::CityFileState afterError(int code) {
  return code == SQLITE_BUSY ? CityController::CityFileState::Busy : CityController::CityFileState::Unreadable;
}

}  // namespace

CityController::CityFileState CityController::CheckCityDatabase(sqlite3* db, std::string* ver, bool waitForWriter) {
  if (!db) return CityFileState::Unreadable;
  WriterWait wait(db, waitForWriter);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT ver, rev FROM version", -1, &stmt, nullptr) != SQLITE_OK) {
    int code = sqlite3_errcode(db);
    sqlite3_finalize(stmt);
    if (code != SQLITE_ERROR) return afterError(code);
    // A plain error: the file answered with a schema that has no such table or column, unless the
    // schema itself could not be read.
    sqlite3_stmt* probe = nullptr;
    bool answered = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr) == SQLITE_OK &&
                    sqlite3_step(probe) == SQLITE_ROW;
    sqlite3_finalize(probe);
    return answered ? CityFileState::Unusable : CityFileState::Unreadable;
  }
  CityFileState state;
  switch (sqlite3_step(stmt)) {
    case SQLITE_ROW:
      if (sqlite3_column_type(stmt, 0) == SQLITE_NULL || sqlite3_column_type(stmt, 1) == SQLITE_NULL ||
          sqlite3_column_int64(stmt, 1) != 1) {
        state = CityFileState::Unusable;
      } else {
        state = CityFileState::Usable;
        if (ver) *ver = SQColumn(stmt, 0).asText();
      }
      break;
    case SQLITE_DONE: state = CityFileState::Unusable; break;
    default: state = afterError(sqlite3_errcode(db)); break;
  }
  sqlite3_finalize(stmt);
  return state;
}

CityController::CityFileState CityController::CheckCityFile(const std::string& path, std::string* ver,
                                                           bool waitForWriter) {
  if (path.empty() || !platform::fileExists(path)) return CityFileState::Missing;
  SQDB db;
  if (!db.openPath(path)) return CityFileState::Unreadable;
  return CheckCityDatabase(db.db(), ver, waitForWriter);
}

void CityController::RemoveLeftovers(const std::string& folder, const std::vector<CityPtr>& cities) {
  std::vector<std::string> archivePrefixes;
  for (const auto& city : cities)
    if (city && IsSafeName(city->DBName)) archivePrefixes.push_back(city->DBName);
  std::error_code ec;
  std::vector<std::string> gone;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    bool ours = name.rfind("config.dat.tmp-", 0) == 0 || name == kUpdateFolder || name == kInstallFolder;
    for (const auto& db : archivePrefixes) {
      if (name == db + ".zip") ours = true;
      if (name.size() > db.size() + 11 && name.rfind(db + ".update", 0) == 0 && name.ends_with(".zip")) ours = true;
    }
    if (ours) gone.push_back(name);
  }
  for (const auto& name : gone) {
    Log("removing %s, left by an install or save that did not finish", name.c_str());
    platform::removeTree(platform::joinPath(folder, name));
  }
}

namespace {

// Reading the file played back any journal that held a change to undo. One still there after that
// is a stale piece of an install stopped before it wrote anything, unless a process holds the
// file's write lock: then it is that writer's live journal, and removing it would lose its change
// (or, should the writer die in its commit, the city itself).
void removeStaleJournal(const std::string& path, const std::string& fileName) {
  SQDB db;
  if (!db.openPath(path) || velkor::writeLockHeld(db.db())) return;
  // The write lock is taken for the moment the journal goes, so that no writer can start on it
  // between the look and the removal; a writer that came first keeps its journal.
  if (sqlite3_exec(db.db(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
  Log("removing %s-journal, left by an install that did not finish", fileName.c_str());
  platform::removeFile(path + "-journal");
  sqlite3_exec(db.db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace

CityController::CityFileState CityController::ValidateCity(City& city, const std::string& folder) {
  std::string fileName = CityDatabaseFileName(city);
  std::string path = fileName.empty() ? std::string() : platform::joinPath(folder, fileName);
  std::string ver;
  CityFileState state = CheckCityFile(path, &ver, false);  // closed before the file may go
  switch (state) {
    case CityFileState::Missing:
      // Not installed (any more): the selector offers the download.
      city.version.reset();
      break;
    case CityFileState::Usable:
      city.version = ver;
      city.NeedUpate = city.OffersOtherVersion(ver);
      if (platform::fileExists(path + "-journal")) removeStaleJournal(path, fileName);
      break;
    case CityFileState::Unusable:
      Log("city %d: its database has no usable version; it is removed", city.idnum);
      city.version.reset();
      city.NeedUpate = true;
      platform::removeFile(path);
      // A journal left beside it belongs to that file and must never be played into a new one.
      platform::removeFile(path + "-journal");
      break;
    case CityFileState::Unreadable:
      // Perhaps only for now: the user's file is kept, but the city cannot be used as it is.
      Log("city %d: its database could not be read; it is kept", city.idnum);
      city.version.reset();
      city.NeedUpate = true;
      break;
    case CityFileState::Busy:
      // A healthy city in the middle of a long commit: nothing is known that the last look did not
      // know, so it keeps its version and is offered no download over the file being written. Not
      // waited for: nobody asked for the city now, and who does waits for it then.
      Log("city %d: %s is being written by another process; what was known of it stays", city.idnum, path.c_str());
      break;
  }
  return state;
}

const std::vector<std::string>& CityController::MergedTables() {
  static const std::vector<std::string> tables{
      "db_branch",     "db_email",        "db_http",     "db_interval_type", "db_office",    "db_phones",
      "db_rejime",     "db_rub",          "db_service",  "db_vchars_adr",    "db_vchars_tsv", "dbl_office",
      "map_adress",    "map_building",    "map_city",    "map_district",     "map_guids",    "map_house",
      "map_house_type", "map_street",     "map_subdistrict", "dv_routes",    "dv_stops",     "dv_graph",
      "MapInfo",       "MapTiles",        "HouseInfo",   "RoadInfo",         "version"};
  return tables;
}
