// cityctl route FILE.db3 X1 Y1 X2 Y2: the road path between two map points.

#include <cstdio>
#include <string>
#include <vector>

#include "citykit/Command.h"
#include "cityctl/PlannerArgs.h"
#include "transport/PathFinding.h"

namespace {

// Answers the route command. PlannerArgs reads the city file and the two points and is handed the
// PathFinding object, and its ok() is checked before SearchPut2 fills the path. When the arguments
// are refused or no path comes back, the exit status is kFailed. Otherwise the length and then the
// points go to standard output.
int routeCommand(const citykit::CommandArgs& args) {
  PathFinding pf;
  cityctl::PlannerArgs in(args, pf);
  if (!in.ok()) return citykit::CommandArgs::kFailed;
  std::vector<Vec2> path;
  pf.SearchPut2(&path, in.start(), in.end());
  // Two or fewer elements leave at most one point besides the length entry, and that is reported
  // as no path.
  if (path.size() <= 2) {
    std::printf("Путь не найден\n");
    return citykit::CommandArgs::kFailed;
  }
  // The last element is not a point: its x is printed as the length, so both the point count and
  // the loop stop one short. With 5 elements, 4 points are printed.
  std::printf("length %.2f m\n", static_cast<double>(path.back().x));
  std::printf("points %zu (x y, metres)\n", path.size() - 1);
  for (size_t i = 0; i + 1 < path.size(); ++i)
    std::printf("%.2f %.2f\n", static_cast<double>(path[i].x), static_cast<double>(path[i].y));
  return 0;
}

}  // namespace

REGISTER_COMMAND("route", cityctl::PlannerArgs::kSynopsis,
                 std::string("The road path by car between two points.\n"
                             "Prints its length, then its points from the start's nearest street to the end's.\n") +
                     cityctl::PlannerArgs::kPointsHelp,
                 routeCommand);
