#pragma once
// What the map's controllers ask of the screens: the map screen and its bubble, the address table,
// the GPS button, the keyboard of the address field, the camera screen (phone) or form (tablet).
// The phone and tablet screens each implement it and make themselves current when they load; until
// then (and in the tools) calls go nowhere.

#include <string>

#include "core/SearchItem.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

class MapScreenCalls {
 public:
  virtual ~MapScreenCalls() = default;

  // Phone: the root screen shows the map screen (not as a step forward). Tablet: the firm popover goes.
  virtual void ShowMapScreen() {}
  virtual void PresentAddress(const SearchItemPtr& item) { (void)item; }
  // The bubble over the map with its text, and its removal.
  virtual void ShowMapInfo(const std::string& text) { (void)text; }
  virtual void HideMapInfo() {}

  // The address search's results: reloaded (scrolled to the top first), shown, hidden (phone).
  virtual void ReloadAddressResults() {}
  virtual void ShowAddressTable() {}
  virtual void HideAddressTable() {}
  // Phone: the title of the map screen's back button.
  virtual void SetBackTitle(const std::string& title) { (void)title; }
  // The address field gives up the keyboard.
  virtual void ResignAddressSearch() {}

  // The GPS button's picture ("Gps.png", "GpsPressed.png"; "gpsHD.png", "GpsPressedHD.png").
  virtual void SetGpsButtonImage(const std::string& image) { (void)image; }

  // A camera's picture is on its way: phone, the camera screen with the name as title; tablet, the
  // form beside the icon at `iconCentre` (view points). Either shows no picture and a spinner.
  virtual void ShowCameraScreen(const std::string& name, platform::Point iconCentre) {
    (void)name;
    (void)iconCentre;
  }
  virtual void StopCameraLoading() {}
  virtual void ShowCameraImage(const platform::Image& image) { (void)image; }

  // The screens in charge; never null (a set that does nothing when none is).
  static MapScreenCalls& current();
  static void setCurrent(MapScreenCalls* screens);
};
