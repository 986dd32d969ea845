// libFuzzer harness for the city list text (corpus: tests/fuzz/corpus/city_list_fuzz/): any bytes
// parse or are skipped, never crash, every record kept has names that can only stay inside the
// Documents folder, and the merge makes one city per id holding that id's last record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CityController.h"
#include "platform/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::setLogSink([](const std::string&) {});
  auto records = CityController::ParseCityList(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& r : records) {
    if (r.id <= 0 || !CityController::IsSafeName(r.DBName) || !CityController::IsSafeName(r.NewVersion)) std::abort();
    if (r.DBName.find('/') != std::string::npos || r.DBName[0] == '.') std::abort();
    int zone = 0;
    bool south = false;
    if (!City::ParseGpsZone(r.GpsZone, &zone, &south)) std::abort();
  }
  std::unordered_map<int, const CityController::ListRecord*> last;
  for (const auto& r : records) last[r.id] = &r;
  std::vector<CityPtr> cities;
  for (int pass = 0; pass < 2; ++pass) {  // the second pass only updates
    CityController::MergeCityList(cities, records);
    if (cities.size() != last.size()) std::abort();
  }
  for (const auto& city : cities) {
    auto it = last.find(city->idnum);
    if (it == last.end()) std::abort();
    const auto& r = *it->second;
    if (city->Name != r.Name || city->DBName != r.DBName || city->NewVersion != r.NewVersion ||
        city->GpsZone != r.GpsZone)
      std::abort();
  }
  return 0;
}
