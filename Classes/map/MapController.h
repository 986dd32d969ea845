#pragma once
// Location and address display: the GPS position on the map and the address search results.

#include <string>
#include <vector>

#include "core/SearchItem.h"
#include "core/Timer.h"

class MapController {
 public:
  MapController();
  ~MapController();

  // 0: the map does not follow the position; 1: it follows. Anything else becomes 0.
  void SetGpsState(int s);
  // Shows an item on the map: ShowObject with mode `zoom` when `apply`, else mode 3; the bubble.
  // A non-route item without a map object (uuid 0) is not shown.
  void ShowAddress(const SearchItemPtr& item, bool zoom, bool apply);
  void ShowAddress(const SearchItemPtr& item) { ShowAddress(item, true, true); }
  // Removes the selection and the bubble.
  void HideAddress();
  // Hides the keyboard of the address field.
  void DeactivateSearch();
  // Forgets the address search (city switch).
  void Clear();
  // Sets the UTM zone of the current city's map.
  void UpdateGpsZone(const std::string& zone);

  int GpsState = 0;
  // Set by the firm card before it shows an address, cleared by a tap on the map.
  bool AddressFromInfo = false;
  SearchItemPtr CurrentAddress;
  std::vector<SearchItemPtr> AdressArray;

  // Measures the time between extrapolation steps; started at creation.
  Timer GpsTimer;
  std::string GpsZone;
};
