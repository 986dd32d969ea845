// cityctl locate FILE.db3 [--zone Z] [--zoom Z] LAT,LON: where a GPS position falls on the city's map.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "citykit/Command.h"
#include "core/SQDB.h"
#include "map/UtmProjection.h"

namespace {

// Splits the text at its first comma and requires strtod to consume each part whole, so
// "55.03,82.92" gives 55.03 and 82.92, while "55.03,82.92,1" or ",82" fails; NaN, infinities and
// values beyond ±90 or ±180 are refused.
bool readLatLon(const std::string& text, double* lat, double* lon) {
  const size_t comma = text.find(',');
  if (comma == std::string::npos) return false;
  char* end = nullptr;
  const std::string a = text.substr(0, comma), b = text.substr(comma + 1);
  *lat = std::strtod(a.c_str(), &end);
  if (a.empty() || *end != '\0') return false;
  *lon = std::strtod(b.c_str(), &end);
  if (b.empty() || *end != '\0') return false;
  return std::isfinite(*lat) && std::isfinite(*lon) && std::fabs(*lat) <= 90 && std::fabs(*lon) <= 180;
}

int locate(const citykit::CommandArgs& args) {
  const std::string path = args.cityFile("FILE.db3");
  double lat = 0, lon = 0;
  if (!readLatLon(args.required("LAT,LON"), &lat, &lon))
    args.reject("LAT,LON", "expected two numbers in degrees, as 55.03,82.92, not " + args.text("LAT,LON"));
  // Zone 46 is used when --zone is not given.
  const std::string zone = args.has("--zone") ? args.text("--zone") : "46";
  int number = 0;
  bool south = false;
  if (!UtmProjection::ParseZone(zone, &number, &south))
    args.reject("--zone", "a UTM zone is a number from 1 to 60, optionally followed by N or S, not " + zone);
  SQDB db;
  if (!db.openPath(path)) {
    std::fprintf(stderr, "cityctl locate: cannot open %s\n", path.c_str());
    return citykit::CommandArgs::kFailed;
  }
  // With --zoom the query reads that level's row; without it, it reads the level with the lowest
  // ZoomNum.
  const std::string sql = args.has("--zoom")
                              ? "SELECT ZoomNum, x, y, width, height, ZoomValue FROM MapInfo WHERE ZoomNum = ?1"
                              : "SELECT ZoomNum, x, y, width, height, ZoomValue FROM MapInfo ORDER BY ZoomNum LIMIT 1";
  auto rows = args.has("--zoom") ? db.resultsOfQueryArray(sql, {Value(static_cast<int>(args.integer("--zoom", 0, 9)))})
                                 : db.resultsOfQueryArray(sql);
  if (rows.empty()) args.reject(args.has("--zoom") ? "--zoom" : "FILE.db3", "no such map level in " + path);
  auto projection = UtmProjection::FromZone(zone);
  double easting = 0, northing = 0;
  // Both a zone that yields no projection and a point the projection cannot place end with a
  // failure, not a refused argument.
  if (!projection || !projection->Forward(lat, lon, &easting, &northing)) {
    std::fprintf(stderr, "cityctl locate: %s has no place in zone %s\n", args.text("LAT,LON").c_str(), zone.c_str());
    return citykit::CommandArgs::kFailed;
  }
  const auto& r = rows.front();
  const int z = static_cast<int>(r[0].asInt64());
  const double X = r[1].asDouble(), Y = r[2].asDouble(), w = r[3].asDouble(), h = r[4].asDouble(), v = r[5].asDouble();
  // As the map controller places the GPS position: map units from the north-west corner.
  const double gx = easting - v * X, gy = v * h - (northing - v * Y);
  // The bounds are strict, so a point exactly on the city's edge counts as outside.
  const bool inside = gx > 0 && gx < v * w && gy > 0 && gy < v * h;
  std::printf("utm %s %.3f %.3f\n", zone.c_str(), easting, northing);
  std::printf("level %d %.3f %.3f %s\n", z, gx / v, gy / v, inside ? "inside" : "outside");
  // The exit status reports inside as 0 and outside as failure, matching the help's "exit 1 when
  // not".
  return inside ? 0 : citykit::CommandArgs::kFailed;
}

}  // namespace

REGISTER_COMMAND("locate", "FILE.db3 [--zone Z] [--zoom Z] LAT,LON",
                 "Where a GPS position falls on the city's map.\n"
                 "Projects LAT,LON (WGS84 degrees) into UTM zone Z (1 to 60, with N or S for the hemisphere;\n"
                 "default 46, the zone of a city the list gives none) and prints the easting and northing in\n"
                 "metres, then the point in the units of map level Z (default: the first) from the city's\n"
                 "north-west corner and whether it lies inside the city (exit 1 when not).\n" +
                     std::string(citykit::CommandArgs::kDashedArgumentHelp),
                 locate);
