#pragma once
// One city of the catalogue.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class SQDB;

class City {
 public:
  int idnum = 0;
  std::string Name;
  int PhoneCode = 0;
  std::string DBName;
  int AdressId = 0;
  int SizeDownloaded = 0;
  std::optional<std::string> version;
  std::optional<std::string> NewVersion;
  bool TransportExist = false;
  bool CameraExist = false;
  bool NeedUpate = false;
  std::string GpsZone = kDefaultGpsZone;

  // Whether the city list names a version other than `installed`, the one the city's file holds.
  // Until a list has come, or when none can be had, nothing is known to be newer.
  bool OffersOtherVersion(const std::string& installed) const {
    return NewVersion && !NewVersion->empty() && *NewVersion != installed;
  }

  // Reads the city's name, area code and own address, and whether it has routes and cameras,
  // from the city's database.
  void Load(SQDB& db);

  // The zone of a city whose zone is not known or not usable.
  static constexpr const char* kDefaultGpsZone = "46";
  // Reads a UTM zone as the city list and config.dat give it: "44", "44N" or "44S" (S: the southern
  // hemisphere), the number 1 to 60 without a leading zero; false for anything else.
  static bool ParseGpsZone(std::string_view zone, int* number, bool* south);
  // `zone` as it stands when it is one; otherwise the default zone, with a log line saying `whose`
  // zone it was. The city keeps its place in the catalogue either way.
  static std::string UsableGpsZone(std::string_view zone, const std::string& whose);
};

using CityPtr = std::shared_ptr<City>;

// The file name of a city's database in the Documents folder, or empty when DBName could reach
// outside that folder (a name from a file or a server is not trusted to be a plain file name).
std::string CityDatabaseFileName(const City& city);
