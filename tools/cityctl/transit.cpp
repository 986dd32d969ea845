// cityctl transit FILE.db3 X1 Y1 X2 Y2: public-transport itineraries between two map points.

#include <cstdio>
#include <string>
#include <vector>

#include "citykit/Command.h"
#include "cityctl/PlannerArgs.h"
#include "transport/PathFinding.h"

namespace {

std::string stopText(int id) { return id < 0 ? std::string("point") : "stop " + std::to_string(id); }

int transitCommand(const std::vector<std::string>& args) {
  SQDB db;
  Vec2 a, b;
  if (!cityctl::openPlannerArgs(args, "transit", &db, &a, &b)) return 2;
  PathFinding pf;
  pf.PreloadData(db);
  if (!pf.SearchRout(a.x, a.y, b.x, b.y)) {
    std::printf("Путь не найден\n");
    return 1;
  }
  int itinerary = -1;
  float total = 0;
  auto finish = [&] {
    if (itinerary >= 0) std::printf("  total %.1f s\n", static_cast<double>(total));
  };
  for (const vwf_way_res& leg : pf.path) {
    if (leg.leg_no == 0) {
      finish();
      std::printf("itinerary %d\n", ++itinerary);
      total = 0;
    }
    total += leg.cost;
    std::string routes;
    for (int r : leg.routes) routes += (routes.empty() ? "" : ",") + std::to_string(r);
    std::printf("  %d %s %s -> %s", leg.leg_no, leg.routes.empty() ? "walk" : "ride", stopText(leg.from).c_str(),
                stopText(leg.to).c_str());
    if (!leg.routes.empty()) std::printf(" routes %s stops %d", routes.c_str(), leg.stop_count);
    std::printf(" cost %.1f s\n", static_cast<double>(leg.cost));
  }
  finish();
  return 0;
}

}  // namespace

REGISTER_COMMAND("transit", "transit FILE.db3 X1 Y1 X2 Y2   public-transport itineraries, legs and totals",
                 transitCommand);
