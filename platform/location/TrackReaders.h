#pragma once
// Recorded tracks: NMEA 0183 logs (RMC sentences, with GGA for the accuracy) and GPX files (track,
// route or way points). Each reader checks what it takes from outside and answers the fixes in file
// order, or none with the reason.

#include <optional>
#include <string>
#include <vector>

#include "platform/location/LocationManager.h"

namespace platform {

// Valid RMC sentences ("$..RMC", status A, checksum right when given) become fixes: the UTC time and
// date, the place, the speed (knots to m/s); the accuracy is 5 m per unit of the HDOP of the GGA
// sentence of the same time, else 10 m. Other sentences and broken lines are passed over.
std::optional<std::vector<Location>> ParseNmeaTrack(const std::string& text, std::string* error);

// <trkpt>, <rtept> and <wpt> with lat and lon; <time> (ISO 8601, UTC or with an offset) or, without
// one, a second after the point before; <speed> when given, else from the distance to the point
// before; <hdop> as for NMEA.
std::optional<std::vector<Location>> ParseGpxTrack(const std::string& text, std::string* error);

// The great-circle distance in metres between two WGS84 points (degrees).
double GreatCircleMetres(double lat1, double lon1, double lat2, double lon2);

}  // namespace platform
