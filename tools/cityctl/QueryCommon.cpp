#include "QueryCommon.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "application/Globals.h"

namespace cityctl::query {

std::unique_ptr<SQDB> openCityFile(const std::string& path) {
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "no city file at %s\n", path.c_str());
    return nullptr;
  }
  auto db = std::make_unique<SQDB>();
  if (!db->openPath(path)) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return nullptr;
  }
  gCityDB = db.get();
  return db;
}

CityPtr loadFileCity() {
  if (!gCityDB) return nullptr;
  int id = gCityDB->getIntEntry("SELECT id_city FROM map_adress WHERE type = 15 LIMIT 1");
  if (id == SQDB::kNoInt) id = gCityDB->getIntEntry("SELECT id_city FROM map_city LIMIT 1");
  if (id == SQDB::kNoInt) return nullptr;
  auto city = std::make_shared<City>();
  city->idnum = id;
  city->Load();
  return city;
}

bool parseInt(const std::string& text, int* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace cityctl::query
