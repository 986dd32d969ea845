/*
 * Opens a city file as the global city database, then loads from that global the City the file
 * describes. loadFileCity() returns null until openCityFile has succeeded.
 */
#include "QueryCommon.h"

#include <cstdio>

#include "application/Globals.h"

namespace cityctl::query {

std::unique_ptr<SQDB> openCityFile(const std::string& path) {
  auto db = std::make_unique<SQDB>();
  if (!db->openPath(path)) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    return nullptr;
  }
  // The global points into the returned object, so the caller must keep it alive for as long as
  // the global is used.
  gCityDB = db.get();
  return db;
}

CityPtr loadFileCity() {
  if (!gCityDB) return nullptr;
  // The id comes from the address record of type 15, falling back to the first map_city row; with
  // neither, there is no city.
  int id = gCityDB->getIntEntry("SELECT id_city FROM map_adress WHERE type = 15 LIMIT 1");
  if (id == SQDB::kNoInt) id = gCityDB->getIntEntry("SELECT id_city FROM map_city LIMIT 1");
  if (id == SQDB::kNoInt) return nullptr;
  auto city = std::make_shared<City>();
  city->idnum = id;
  city->Load(*gCityDB);
  return city;
}

}  // namespace cityctl::query
