/*
 * Finds the first stop and route ids above any the city uses, then inserts one route and its two
 * stops past the city's far corner, joined only to each other. Every insert is attempted; the
 * result is false if any fails.
 */
#include "citykit/SynthTransitIsland.h"

#include <algorithm>
#include <string>

#include "citykit/SynthCity.h"
#include "core/SQDB.h"

namespace citykit {

bool addTransitIsland(SQDB& db, const SynthCity& city) {
  int64_t stop = 1, route = 1;
  // Both counters start at 1, so a city with no stops or routes gets ids 1 and 2; stops numbered
  // up to 40 give 41 and 42.
  for (const SynthStop& s : city.stops) stop = std::max(stop, s.id + 1);
  for (const SynthRoute& r : city.routes) route = std::max(route, r.id + 1);
  const double x = city.width + 3000, y = city.height + 3000;
  const std::string ids = std::to_string(stop) + "," + std::to_string(stop + 1);
  // The route's geometry runs between its two stops, 1500 apart, as "x y,x y" text.
  const std::string line = std::to_string(x) + " " + std::to_string(y) + "," + std::to_string(x) + " " +
                           std::to_string(y + 1500);
  bool ok = db.executeQuery("INSERT INTO dv_routes (id, name, stops, direction, str_the_geom) VALUES (?, ?, ?, 0, ?)",
                            {Value(route), Value("О1"), Value(ids), Value(line)});
  // The insert is evaluated before `&& ok`, so a failed first stop does not skip the second.
  for (int i = 0; i < 2; ++i)
    ok = db.executeQuery("INSERT INTO dv_stops (id, name, x, y, type, uuoid, routes, near_stops) "
                         "VALUES (?, ?, ?, ?, 29, ?, ?, '')",
                         {Value(stop + i), Value(std::string("Остров ") + std::to_string(i + 1)), Value(x),
                          Value(y + 1500 * i), Value(std::to_string(stop + i)), Value(std::to_string(route))}) &&
         ok;
  return ok;
}

}  // namespace citykit
