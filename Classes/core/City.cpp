/*
 * Reads a city's details from its own database, builds the file name of that database and
 * validates UTM zone text. A zone is one or two digits, 1 to 60 with no leading zero, optionally
 * followed by N or S. UsableGpsZone falls back to the default zone and logs a shortened copy of
 * the rejected text with control bytes masked.
 */
#include "core/City.h"

#include "core/SQDB.h"
#include "platform/base/Log.h"

void City::Load(SQDB& db) {
  // Parameter ?1 is bound once and used in both the outer and the inner query.
  auto rows = db.resultsOfQuery(
      "SELECT name, phonecode, (SELECT id_adress FROM map_adress WHERE id_city = ?1 AND type = 15) as id_adress "
      "FROM map_city WHERE id_city = ?1",
      {Value(idnum)});
  // When no row matches, Name, PhoneCode and AdressId keep their earlier values, and the table
  // checks below still run.
  if (!rows.empty()) {
    const SQRow& row = rows.front();
    if (auto it = row.find("name"); it != row.end()) Name = it->second.asText();
    PhoneCode = platform::lookup(row, "phonecode").asInt();
    AdressId = platform::lookup(row, "id_adress").asInt();
  }
  TransportExist = db.doesTableExist("dv_routes");
  CameraExist = db.doesTableExist("Cameras");
}

std::string CityDatabaseFileName(const City& city) {
  const std::string& name = city.DBName;
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos)
    return {};
  return name + ".db3";
}

bool City::ParseGpsZone(std::string_view zone, int* number, bool* south) {
  size_t i = 0;
  int n = 0;
  while (i < zone.size() && i < 2 && zone[i] >= '0' && zone[i] <= '9') n = n * 10 + (zone[i++] - '0');
  // "7S" gives 7 south, while "07" and "0" fail. "123" stops after two digits and then fails,
  // because '3' is neither N nor S.
  if (i == 0 || (i == 2 && zone[0] == '0') || n < 1 || n > 60) return false;
  bool s = false;
  if (i < zone.size()) {
    if (i + 1 != zone.size() || (zone[i] != 'N' && zone[i] != 'S')) return false;
    s = zone[i] == 'S';
  }
  *number = n;
  *south = s;
  return true;
}

std::string City::UsableGpsZone(std::string_view zone, const std::string& whose) {
  int number = 0;
  bool south = false;
  if (ParseGpsZone(zone, &number, &south)) return std::string(zone);
  // Shown cut short and without control bytes: the text comes from outside.
  std::string shown;
  for (char c : zone.substr(0, 40)) shown += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  platform::Log("%s: \"%s\" is not a UTM zone (1 to 60, optionally N or S); zone %s is used", whose.c_str(),
                shown.c_str(), kDefaultGpsZone);
  return kDefaultGpsZone;
}
