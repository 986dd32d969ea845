/*
 * Keeps the GPS position and the address display of the map screen in step. Each location update
 * is projected into the current UTM zone and stored as a point inside the current zoom rectangle.
 * Between updates, a repeating timer extrapolates along the last movement, and GpsState decides
 * whether the map is also panned to follow. Address searches and the taps the map view reports
 * first read the search database under a CityLockWatch. Only when that read is not refused does
 * the screen change, through ShowAddress, which shows the object, the bubble and the info line and
 * records CurrentAddress.
 */
#include "map/MapController.h"

#include <cmath>

#include "application/Application.h"
#include "application/CityLockWatch.h"
#include "application/Globals.h"
#include "core/SearchClass.h"
#include "map/CameraController.h"
#include "map/EAGLView.h"
#include "map/MapScreenCalls.h"
#include "platform/base/Log.h"
#include "search/BookmarkController.h"
#include "transport/TransportController.h"

using platform::Log;

namespace {

const char* const kTitle = "VelKor";

void alert(const std::string& message, platform::AlertViewDelegate* delegate) {
  // Every alert from here carries kTitle and a single OK button.
  platform::AlertView::create(kTitle, message, delegate, {"OK"})->show();
}

}  // namespace

MapController::MapController() {
  // The delegate is set before updates start, so the first location is heard. GpsTimer starts
  // here, so the first elapsed read has a starting point.
  locationManager.delegate = this;
  GpsTimer.Start();
  // Without a source there is nothing to ask yet; the GPS button asks (and hears the failure).
  if (locationManager.hasSource()) locationManager.startUpdatingLocation();
}

MapController::~MapController() {
  // The delegate is cleared before updates stop, so no late callback reaches this object. Alerts
  // still showing with this object as delegate lose it for the same reason.
  locationManager.delegate = nullptr;
  locationManager.stopUpdatingLocation();
  if (GpsNSTimer) GpsNSTimer->invalidate();
  for (const auto& a : platform::AlertView::visibleAlerts())
    if (a->delegate() == this) a->setDelegate(nullptr);
}

// --- the position ---

void MapController::UpdateGpsZone(const std::string& zone) {
  GpsZone = zone;
  // The old projection is dropped and updates stop before the new zone is set up. GpsLocation {0,
  // 0} is what the checks of x != 0 elsewhere read as "no position yet".
  projection.reset();
  locationManager.stopUpdatingLocation();
  projection = UtmProjection::FromZone(zone);
  if (gMapView) {
    gMapView->GpsLocation = {0, 0};
    gMapView->StateChanged();
  }
  if (locationManager.hasSource()) locationManager.startUpdatingLocation();
}

void MapController::locationManagerDidUpdateToLocation(const platform::Location& fix, const platform::Location* old) {
  // A negative horizontal accuracy marks an unusable reading. Without a projection nothing can be
  // placed.
  if (fix.horizontalAccuracy < 0 || !projection) return;
  // A repeat with the same time stamp is ignored once a position is shown. Before that, it is
  // still placed.
  if (old && old->timestamp == fix.timestamp && gMapView && gMapView->GpsLocation.x != 0) return;
  double e = 0, n = 0;
  if (!projection->Forward(fix.latitude, fix.longitude, &e, &n)) return;
  easting = e;
  northing = n;
  UpdateGpsPosition(e, n);
  if (!old) return;
  // The velocity is kept as metres between the two readings, plus the seconds between them.
  // UpdateGpsTimer divides by those seconds.
  const double seconds = fix.timestamp - old->timestamp;
  double oe = 0, on = 0;
  // A repeated or earlier time stamp gives no velocity: the last one stands.
  if (!(seconds > 0) || !projection->Forward(old->latitude, old->longitude, &oe, &on)) return;
  velX = e - oe;
  velY = n - on;
  SecondsSinceLast = static_cast<float>(seconds);
  // Any running extrapolation stops. It restarts only for a moving reading less than 60 s after
  // the one before it.
  if (GpsNSTimer) GpsNSTimer->invalidate();
  GpsNSTimer.reset();
  if (fix.speed > 0 && SecondsSinceLast < 60) {
    GpsNSTimer = platform::RunLoop::main().scheduleTimer(kExtrapolationStep, true, [this] { UpdateGpsTimer(); });
    GpsTimer.GetElapsedSeconds();
  }
}

void MapController::UpdateGpsTimer() {
  // With no movement recorded, there is nothing to extrapolate.
  if (velX == 0 && velY == 0) return;
  const float dt = GpsTimer.GetElapsedSeconds();
  // For example, velX 10 m over SecondsSinceLast 2 s with dt 0.05 s adds 0.25 m to easting.
  easting += dt * velX / SecondsSinceLast;
  northing += dt * velY / SecondsSinceLast;
  UpdateGpsPosition(easting, northing);
}

void MapController::UpdateGpsPosition(double x, double y) {
  if (!gMapView || !gMapView->CurrentZoomRect) return;
  const rectGL& r = *gMapView->CurrentZoomRect;
  const double v = r.ZoomValue;
  // UTM metres become a point in the zoom rectangle scaled by v, with y flipped. For v 2, Y 100,
  // height 500 and northing 300, gy = 1000 - (300 - 200) = 900.
  const double gx = x - v * r.X, gy = v * r.height - (y - v * r.Y);
  // A position outside the rectangle leaves GpsLocation as it was.
  if (!(gx > 0 && gx < v * r.width && gy > 0 && gy < v * r.height)) return;
  gMapView->GpsLocation = {static_cast<float>(gx), static_cast<float>(gy)};
  gMapView->StateChanged();
  // While following, the map is centred at the same point in the current layer's scale k.
  if (GpsState == 1) {
    const double k = gMapView->CurrentZoomValueForLayer;
    gMapView->SetPosition({static_cast<float>(k * (x / v - r.X)), static_cast<float>(k * (r.height - (y / v - r.Y)))});
  }
}

void MapController::locationManagerDidFailWithError(const platform::LocationError& error) {
  Log("location: %s", error.message.c_str());
  // The alert comes only while no position has been shown yet.
  if (!gMapView || gMapView->GpsLocation.x != 0) return;
  // Directly, not through SetGpsState: its button refresh would ask for updates again.
  GpsState = 0;
  alert("К сожалению не удалось определить ваше местоположение", this);
  locationManager.stopUpdatingLocation();
}

// --- the GPS button ---

void MapController::ChangeGpsState() {
  if (!gMapView) return;
  if (GpsState == 0) {
    GpsState = 1;
    if (gMapView->GpsLocation.x != 0) {
      // Following a known position jumps to level 8. GpsLocation is in v-scaled units, so it is
      // divided by v and multiplied by k.
      gMapView->SetZoom(8);
      if (gMapView->CurrentZoomRect) {
        const float v = gMapView->CurrentZoomRect->ZoomValue, k = gMapView->CurrentZoomValueForLayer;
        gMapView->SetPosition({k * gMapView->GpsLocation.x / v, k * gMapView->GpsLocation.y / v});
      }
    }
  } else {
    GpsState = 0;
  }
  // SetGpsState also refreshes the button and may start updates.
  SetGpsState(GpsState);
}

void MapController::SetGpsState(int s) {
  GpsState = s == 1 ? 1 : 0;
  UpdateGpsButton();
}

void MapController::UpdateGpsButton() {
  if (!gMapView) return;
  // Any button refresh stops extrapolation. The next moving reading schedules it again.
  if (GpsNSTimer) GpsNSTimer->invalidate();
  GpsNSTimer.reset();
  const bool phone = gDeviceType == kDevicePhone;
  if (GpsState == 1) {
    // Following the position hides the address selection and its bubble.
    HideAddress();
    MapScreenCalls::current().SetGpsButtonImage(phone ? "GpsPressed.png" : "GpsPressedHD.png");
  } else {
    MapScreenCalls::current().SetGpsButtonImage(phone ? "Gps.png" : "gpsHD.png");
  }
  // With no source at all only a request to follow asks (and hears the failure); switching
  // following off, as every pan does, would otherwise raise the alert again and again.
  if (locationManager.hasSource() || GpsState == 1) locationManager.startUpdatingLocation();
}

// --- addresses ---

bool MapController::ShowAdressSearch(const std::string& text) {
  // Read before anything shown changes: a file another program holds leaves the list as it was.
  CityLockWatch watch;
  // The watch exists before the read, so a refusal of this read is seen. Without gSearchClass the
  // result is simply empty.
  std::vector<SQRow> rows = gSearchClass ? gSearchClass->get_adress(text) : std::vector<SQRow>{};
  if (watch.Refused()) return false;
  DeactivateSearch();
  const bool phone = gDeviceType == kDevicePhone;
  MapScreenCalls& screens = MapScreenCalls::current();
  // An empty result still counts as a completed search, so the function returns true after the
  // alert.
  if (rows.empty()) {
    if (phone) screens.HideAddressTable();
    alert("Ничего не найдено.", nullptr);
    return true;
  }
  AdressArray.clear();
  for (const auto& r : rows) {
    auto item = std::make_shared<SearchItem>();
    item->idnum = platform::lookup(r, "idf");
    item->Name = platform::lookup(r, "name").asText();
    item->uuid = platform::lookup(r, "uuid").asInt();
    item->goid = platform::lookup(r, "goid").asInt();
    // Any obj_type other than "adress" is shown as a street.
    item->Type = platform::lookup(r, "obj_type").asText() == "adress" ? "house" : "street";
    AdressArray.push_back(std::move(item));
  }
  // A single result skips the table and is shown at once.
  if (AdressArray.size() == 1) {
    screens.ReloadAddressResults();
    SelectAddressItem(AdressArray.front());
    return true;
  }
  if (phone) screens.SetBackTitle("  Отмена");
  screens.ReloadAddressResults();
  screens.ShowAddressTable();
  return true;
}

void MapController::SelectAddressItem(const SearchItemPtr& item) {
  if (!item) return;
  if (gDeviceType == kDevicePhone) MapScreenCalls::current().HideAddressTable();
  if (!ShowAddress(item)) return;
  if (!gBookmarkController) return;
  // The stored parameters hold the item's id, name, type, uuid and goid.
  if (BookmarkPtr b = gBookmarkController->AddLastSearch(item->Name, 8))
    b->Parameters = {item->idnum, platform::Value(item->Name), platform::Value(item->Type), platform::Value(item->uuid),
                     platform::Value(item->goid)};
}

bool MapController::ShowAddress(const SearchItemPtr& item, bool zoom, bool apply) {
  // Routes are shown without a uuid; every other type needs one.
  if (!item || (item->Type != "route" && item->uuid == 0)) return false;
  // What the map needs of the item (a route's lines, a house's place) is read before the screen
  // changes: a file another program holds leaves the map and its bubble as they were.
  CityLockWatch watch;
  // The shape is read before any screen change, so a refused read leaves everything untouched.
  const EAGLView::ObjectShape shape = gMapView ? gMapView->ReadObject(*item) : EAGLView::ObjectShape{};
  if (watch.Refused()) return false;
  MapScreenCalls& screens = MapScreenCalls::current();
  screens.ShowMapScreen();
  // The ShowObject mode is 1 when applying with zoom, 0 when applying without zoom, and 3 when not
  // applying.
  if (gMapView) gMapView->ShowObject(item, apply ? (zoom ? 1 : 0) : 3, shape);
  screens.PresentAddress(item);
  if (item->Type == "route") screens.ShowMapInfo("Маршрут: " + item->Name);
  else if (item->Type == "bus") screens.ShowMapInfo("Ост. \"" + item->Name + "\"");
  else screens.ShowMapInfo(item->Name);
  CurrentAddress = item;
  return true;
}

void MapController::HideAddress() {
  if (gMapView) {
    gMapView->UnselectHouse();
    gMapView->UnSelectStreet();
    gMapView->UnSelectRoute();
    gMapView->HideAnimFlag();
    // 0 marks no selected stop, the same value tapStop compares against.
    gMapView->SelectedStation = 0;
  }
  MapScreenCalls::current().HideMapInfo();
}

void MapController::DeactivateSearch() { MapScreenCalls::current().ResignAddressSearch(); }

void MapController::Clear() {
  AdressArray.clear();
  MapScreenCalls& screens = MapScreenCalls::current();
  screens.ReloadAddressResults();
  if (gDeviceType == kDevicePhone) screens.HideAddressTable();
}

// --- what the map view reports ---

namespace {

// The address a tapped house or road shows, or none when the map object has no address row.
SearchItemPtr tappedAddress(int uuid, int goid, bool street) {
  // The street flag chooses whether a road's or a house's description row is read.
  auto d = gSearchClass ? gSearchClass->get_adress_description(uuid, goid, street) : std::nullopt;
  if (!d) return nullptr;
  auto item = std::make_shared<SearchItem>();
  item->idnum = platform::lookup(*d, "adress");
  item->Name = platform::lookup(*d, "street").asText();
  item->uuid = uuid;
  item->goid = goid;
  item->Type = street ? "street" : "house";
  return item;
}

}  // namespace

void MapController::mapDidTapCamera(const CameraItemPtr& camera) {
  if (gCameraController) gCameraController->ShowCamera(camera);
}

bool MapController::mapDidTapHouse(int houseId, int houseGroupId) {
  CityLockWatch watch;
  const SearchItemPtr item = tappedAddress(houseId, houseGroupId, false);
  // The view has let the previous house go already: its bubble goes with it, as for a house
  // without an address, but the person hears why nothing is shown.
  if (watch.Refused() || !item) {
    HideAddress();
    return false;
  }
  // An address from a tap belongs to the map, no longer to the firm card.
  AddressFromInfo = false;
  return ShowAddress(item, false, true);
}

bool MapController::mapDidTapStop(int stopGuid) {
  CityLockWatch watch;
  auto info = gSearchClass ? gSearchClass->get_busstop_info_by_guid(stopGuid) : std::nullopt;
  // A refused read or a stop without a row returns false. The view's tapStop then moves on to the
  // next nearby stop unless the read was refused.
  if (watch.Refused() || !info) return false;
  auto item = std::make_shared<SearchItem>();
  item->idnum = platform::lookup(*info, "id");
  item->Name = platform::lookup(*info, "name").asText();
  item->x = platform::lookup(*info, "x").asFloat();
  item->y = platform::lookup(*info, "y").asFloat();
  item->uuid = stopGuid;
  item->goid = 0;
  item->Type = "bus";
  const TransportScreen* transport = gTransportController ? gTransportController->Screen : nullptr;
  // When the transport screen says a tapped stop does not select on the map, the stop is shown
  // with mode 3.
  ShowAddress(item, false, !transport || transport->tappedStopSelectsOnMap());
  return true;
}

void MapController::mapDidTapRoad(int roadId, int roadGroupId) {
  CityLockWatch watch;
  const SearchItemPtr item = tappedAddress(roadId, roadGroupId, true);
  // A refused read changes nothing. A road without an address row also leaves the bubble as it
  // was.
  if (watch.Refused()) return;
  if (item) ShowAddress(item, false, true);
}

void MapController::mapMovedByHand() {
  // Only a switch from following calls SetGpsState, so a pan that is already unfollowed does not
  // refresh the button again.
  if (GpsState == 1) SetGpsState(0);
}

void MapController::mapDidChangeZoom(int zoom) {
  if (gApp) gApp->DefaultZoom = zoom;
}

void MapController::mapDidChangeCentre(float x, float y) {
  if (!gApp) return;
  gApp->DefaultPositionX = x;
  gApp->DefaultPositionY = y;
}
