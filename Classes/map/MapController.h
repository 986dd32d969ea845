#pragma once
// Location and address display: the GPS position on the map (fixes projected into the city's UTM
// zone, extrapolated between fixes, followed on request), the address search of the map screen, and
// what the map view reports: a tap is looked up and shown, a hand on the map stops following the
// position, and the level and place shown are kept as the application's defaults.

#include <memory>
#include <string>
#include <vector>

#include "core/SearchItem.h"
#include "core/Timer.h"
#include "map/MapViewObserver.h"
#include "map/UtmProjection.h"
#include "platform/location/LocationManager.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"

class MapController : public MapViewObserver,
                      public platform::LocationManagerDelegate,
                      public platform::AlertViewDelegate {
 public:
  MapController();
  ~MapController() override;
  MapController(const MapController&) = delete;
  MapController& operator=(const MapController&) = delete;

  // The current city's UTM zone; a zone that is none leaves the city without a GPS position.
  void UpdateGpsZone(const std::string& zone);
  // The GPS button: following on (centred on the position, level 8) or off.
  void ChangeGpsState();
  // 0: the map does not follow the position; 1: it follows. Anything else becomes 0.
  void SetGpsState(int s);
  void UpdateGpsButton();
  // One extrapolation step (every 0.05 s while the position moves).
  void UpdateGpsTimer();
  // Stores a UTM position (metres) as the map's position when it lies inside the city.
  void UpdateGpsPosition(double easting, double northing);

  void locationManagerDidUpdateToLocation(const platform::Location& newLocation,
                                          const platform::Location* oldLocation) override;
  void locationManagerDidFailWithError(const platform::LocationError& error) override;
  void alertViewDidDismissWithButtonIndex(platform::AlertView&, int) override {}

  // The map screen's address search. False when another program held the city file past the wait:
  // nothing changed then, and the person was told.
  bool ShowAdressSearch(const std::string& text);
  void SelectAddressItem(const SearchItemPtr& item);
  // Shows an item on the map: ShowObject with mode `zoom` when `apply`, else mode 3; the bubble.
  // A non-route item without a map object (uuid 0) is not shown; nor is one whose shape another
  // program's hold on the city file kept from being read (the person is told): false then.
  bool ShowAddress(const SearchItemPtr& item, bool zoom, bool apply);
  bool ShowAddress(const SearchItemPtr& item) { return ShowAddress(item, true, true); }
  // Removes the selection and the bubble.
  void HideAddress();
  // Hides the keyboard of the address field.
  void DeactivateSearch();
  // Forgets the address search (city switch).
  void Clear();

  // ---- what the map view reports ----
  // A camera opens its picture.
  void mapDidTapCamera(const CameraItemPtr& camera) override;
  // A house or a road shows its address (the house's is then the map's own, no longer the firm
  // card's); a house without one hides the bubble.
  bool mapDidTapHouse(int houseId, int houseGroupId) override;
  void mapDidTapRoad(int roadId, int roadGroupId) override;
  // A stop with a row shows itself; while the transport screen covers the map it is only named.
  bool mapDidTapStop(int stopGuid) override;
  // A hand on the map stops following the position.
  void mapMovedByHand() override;
  void mapIsMoving() override { DeactivateSearch(); }
  // The level and place shown become the application's defaults (saved with the configuration).
  void mapDidChangeZoom(int zoom) override;
  void mapDidChangeCentre(float x, float y) override;

  platform::LocationManager locationManager;
  std::unique_ptr<UtmProjection> projection;  // none until a zone is set, or for a zone that is none
  int GpsState = 0;
  // Measures the time between extrapolation steps; started at creation.
  Timer GpsTimer;
  platform::TimerRef GpsNSTimer;
  float SecondsSinceLast = 0;
  // The movement in metres between the last two fixes, and the last position (UTM metres).
  double velX = 0, velY = 0;
  double easting = 0, northing = 0;
  std::vector<SearchItemPtr> AdressArray;
  // Set by the firm card before it shows an address, cleared by a tap on the map.
  bool AddressFromInfo = false;
  SearchItemPtr CurrentAddress;
  std::string GpsZone;

  static constexpr double kExtrapolationStep = 0.05;
};
