// cityctl transit FILE.db3 X1 Y1 X2 Y2: public-transport itineraries between two map points.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "citykit/Command.h"
#include "cityctl/PlannerArgs.h"
#include "transport/PathFinding.h"

namespace {

// Names by id from a table with the columns id and name; ids are stored as integers.
std::map<int64_t, std::string> namesOf(SQDB& db, const char* table) {
  std::map<int64_t, std::string> names;
  // Rows that do not have exactly two columns, or that have a null id, are skipped. A repeated id
  // keeps the last row's name.
  for (const auto& row : db.resultsOfQueryArray(std::string("SELECT id, name FROM ") + table))
    if (row.size() == 2 && !row[0].isNull()) names[row[0].asInt64()] = row[1].asText();
  return names;
}

// Kind "stop", id 12 and name Park give: stop 12 «Park». An unknown id or an empty name gives
// just: stop 12.
std::string named(const char* kind, int id, const std::map<int64_t, std::string>& names) {
  std::string text = std::string(kind) + " " + std::to_string(id);
  if (auto it = names.find(id); it != names.end() && !it->second.empty()) text += " «" + it->second + "»";
  return text;
}

int transitCommand(const citykit::CommandArgs& args) {
  PathFinding pf;
  cityctl::PlannerArgs in(args, pf);
  if (!in.ok()) return citykit::CommandArgs::kFailed;
  const Vec2 a = in.start(), b = in.end();
  // SearchRout fills pf.path with the legs of every itinerary in one flat list. The start and end
  // are passed as separate coordinates.
  if (!pf.SearchRout(a.x, a.y, b.x, b.y)) {
    std::printf("Путь не найден\n");
    return citykit::CommandArgs::kFailed;
  }
  const auto stops = namesOf(in.db(), "dv_stops");
  const auto routes = namesOf(in.db(), "dv_routes");
  // A negative stop id stands for the start or end point itself, so it prints as the text passed
  // in.
  auto place = [&](int stop, const char* point) { return stop < 0 ? std::string(point) : named("stop", stop, stops); };

  // Each itinerary's total heads it, so the legs are gathered first.
  std::vector<std::vector<const vwf_way_res*>> itineraries;
  for (const vwf_way_res& leg : pf.path) {
    // Legs are grouped in order: leg_no 0 opens a new itinerary, and so does a first leg with any
    // number. Legs numbered 0,1,0,1,2 give two itineraries of 2 and 3 legs.
    if (leg.leg_no == 0 || itineraries.empty()) itineraries.emplace_back();
    itineraries.back().push_back(&leg);
  }
  for (size_t i = 0; i < itineraries.size(); ++i) {
    float total = 0;
    // The total is the sum of the leg costs, printed as seconds with one decimal.
    for (const auto* leg : itineraries[i]) total += leg->cost;
    std::printf("itinerary %zu: %.1f s\n", i + 1, static_cast<double>(total));
    int n = 0;
    for (const auto* leg : itineraries[i]) {
      const std::string from = place(leg->from, "the start"), to = place(leg->to, "the end");
      // A leg with no routes is printed as a walk. Otherwise all of its routes are listed
      // together, joined by commas, along with the number of stops passed.
      if (leg->routes.empty()) {
        std::printf("  %d. walk from %s to %s, %.1f s\n", ++n, from.c_str(), to.c_str(), static_cast<double>(leg->cost));
        continue;
      }
      std::string on;
      for (int r : leg->routes) on += (on.empty() ? "" : ", ") + named("route", r, routes);
      std::printf("  %d. ride %s from %s to %s, %d stops, %.1f s\n", ++n, on.c_str(), from.c_str(), to.c_str(),
                  leg->stop_count, static_cast<double>(leg->cost));
    }
  }
  return 0;
}

}  // namespace

REGISTER_COMMAND("transit", cityctl::PlannerArgs::kSynopsis,
                 std::string("Public-transport itineraries between two points.\n"
                             "Cheapest first: each with its time in all, then its legs\n"
                             "(walks and rides) with the stops and routes by id and name, the stops passed and the\n"
                             "time in seconds.\n") +
                     cityctl::PlannerArgs::kPointsHelp,
                 transitCommand);
