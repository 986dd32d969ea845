#include "core/SQLiteExtensions.h"

// Interim: opens with the stock layer until the header layer and the ICU pieces land.
namespace velkor {
bool registerCityFileLayer() { return true; }
bool registerConnectionExtensions(sqlite3*) { return true; }
int openCityDatabase(const char* path, sqlite3** db) {
  return sqlite3_open_v2(path, db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
}
}  // namespace velkor
