#include "map/MapController.h"

#include "application/Globals.h"
#include "map/EAGLView.h"

MapController::MapController() { GpsTimer.Start(); }
MapController::~MapController() = default;

void MapController::SetGpsState(int s) { GpsState = s == 1 ? 1 : 0; }

void MapController::ShowAddress(const SearchItemPtr& item, bool zoom, bool apply) {
  if (!item || (item->Type != "route" && item->uuid == 0)) return;
  if (gMapView) gMapView->ShowObject(item, apply ? (zoom ? 1 : 0) : 3);
  CurrentAddress = item;
}

void MapController::HideAddress() {
  if (!gMapView) return;
  gMapView->UnselectHouse();
  gMapView->UnSelectStreet();
  gMapView->UnSelectRoute();
  gMapView->HideAnimFlag();
  gMapView->SelectedStation = 0;
}

void MapController::DeactivateSearch() {}
void MapController::Clear() { AdressArray.clear(); }
void MapController::UpdateGpsZone(const std::string& zone) { GpsZone = zone; }
