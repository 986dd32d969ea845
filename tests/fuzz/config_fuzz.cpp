// libFuzzer harness for the config.dat reader: any bytes must decode or be refused, never crash,
// and whatever decodes obeys the reading rules.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/ConfigArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto config = DecodeConfig(data, size);
  if (!config || !config->CityArray) return 0;
  for (const auto& city : *config->CityArray) {
    int zone = std::atoi(city->GpsZone.c_str());
    if (zone < 1 || zone > 60 || std::to_string(zone) != city->GpsZone) std::abort();
  }
  // What was read writes again.
  if (EncodeConfig(*config).empty()) std::abort();
  return 0;
}
