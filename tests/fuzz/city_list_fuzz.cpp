// libFuzzer harness for the city list text: any bytes parse or are skipped, never crash, and every
// record kept has names that can only stay inside the Documents folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/CityController.h"
#include "platform/base/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::setLogSink([](const std::string&) {});
  auto records = CityController::ParseCityList(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const auto& r : records) {
    if (r.id <= 0 || !CityController::IsSafeName(r.DBName) || !CityController::IsSafeName(r.NewVersion)) std::abort();
    if (r.DBName.find('/') != std::string::npos || r.DBName[0] == '.') std::abort();
    int zone = std::atoi(r.GpsZone.c_str());
    if (zone < 1 || zone > 60) std::abort();
  }
  return 0;
}
