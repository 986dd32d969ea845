#pragma once
// Location and address display: the GPS position on the map and the address search results.

#include <string>

#include "core/Timer.h"

class MapController {
 public:
  MapController();
  ~MapController();

  // Removes the selection and the bubble.
  void HideAddress();
  // Forgets the address search (city switch).
  void Clear();
  // Sets the UTM zone of the current city's map.
  void UpdateGpsZone(const std::string& zone);

  // Measures the time between extrapolation steps; started at creation.
  Timer GpsTimer;
  std::string GpsZone;
};
