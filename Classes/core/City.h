#pragma once
// One city of the catalogue.

#include <memory>
#include <optional>
#include <string>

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
  std::string GpsZone = "46";

  // Reads the city's name, area code and own address, and whether it has routes and cameras,
  // from the current city database.
  void Load();
};

using CityPtr = std::shared_ptr<City>;
