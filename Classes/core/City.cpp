#include "core/City.h"

#include "application/Globals.h"
#include "core/SQDB.h"

void City::Load() {
  if (!gCityDB) return;
  auto rows = gCityDB->resultsOfQuery(
      "SELECT name, phonecode, (SELECT id_adress FROM map_adress WHERE id_city = ?1 AND type = 15) as id_adress "
      "FROM map_city WHERE id_city = ?1",
      {Value(idnum)});
  if (!rows.empty()) {
    const SQRow& row = rows.front();
    if (auto it = row.find("name"); it != row.end()) Name = it->second.asText();
    PhoneCode = platform::lookup(row, "phonecode").asInt();
    AdressId = platform::lookup(row, "id_adress").asInt();
  }
  TransportExist = gCityDB->doesTableExist("dv_routes");
  CameraExist = gCityDB->doesTableExist("Cameras");
}
