#pragma once
// A public-transport stop on a tile (level units), or a path marker (map units).

#include <cstdint>

class station {
 public:
  float x = 0, y = 0;
  int32_t guid = 0;  // the stop's map marker id (dv_stops.uuoid)
  uint8_t type = 0;  // 0 bus, 1 tram, 2 pam, 3 metro; anything else is never drawn
};
