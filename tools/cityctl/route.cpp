// cityctl route FILE.db3 X1 Y1 X2 Y2: the road path between two map points.

#include <cstdio>
#include <string>
#include <vector>

#include "citykit/Command.h"
#include "cityctl/PlannerArgs.h"
#include "transport/PathFinding.h"

namespace {

int routeCommand(const std::vector<std::string>& args) {
  SQDB db;
  Vec2 a, b;
  if (!cityctl::openPlannerArgs(args, "route", &db, &a, &b)) return 2;
  PathFinding pf;
  pf.PreloadData(db);
  std::vector<Vec2> path;
  pf.SearchPut2(&path, a, b);
  std::printf("length %.2f\n", static_cast<double>(path.back().x));
  std::printf("points %zu\n", path.size() - 1);
  for (size_t i = 0; i + 1 < path.size(); ++i)
    std::printf("%.2f %.2f\n", static_cast<double>(path[i].x), static_cast<double>(path[i].y));
  if (path.size() <= 2) {
    std::printf("Путь не найден\n");
    return 1;
  }
  return 0;
}

}  // namespace

REGISTER_COMMAND("route", "route FILE.db3 X1 Y1 X2 Y2   road path: length, point count, points", routeCommand);
