#include "map/MapController.h"

// Interim shell: what the city switch and the render loop call; the location work arrives later.
MapController::MapController() { GpsTimer.Start(); }
MapController::~MapController() = default;
void MapController::HideAddress() {}
void MapController::Clear() {}
void MapController::UpdateGpsZone(const std::string& zone) { GpsZone = zone; }
