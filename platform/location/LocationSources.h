#pragma once
// The location sources a host may name: "gpsd" or "gpsd:HOST:PORT" (default localhost:2947),
// "nmea:FILE", "gpx:FILE" (a recorded track, read and checked now) and "fixed:LAT,LON".

#include <memory>
#include <string>

#include "platform/location/LocationManager.h"

namespace platform {

// Null with the reason in `error` when the text names no source or its file cannot be used.
std::shared_ptr<LocationSource> MakeLocationSource(const std::string& spec, std::string* error);

}  // namespace platform
