/*
 * Reads a city file and two points for the planner commands, and checks each point against the
 * city's extent. The extent is an Area box built from the first map level's size. When the file
 * has no MapInfo table, or that level gives no usable size, the box comes from the planner's
 * loaded street points and stops instead. An empty box lets every point pass. The constructor
 * opens the file, preloads the planner, then checks both points and that they differ; point()
 * applies the same check to one option.
 */
#include "cityctl/PlannerArgs.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

namespace cityctl {

namespace {

struct Area {
  // The box starts inverted, with the minimum at max and the maximum at lowest, so the first add
  // sets both corners and a box with no points reports empty.
  float x0 = std::numeric_limits<float>::max(), y0 = std::numeric_limits<float>::max();
  float x1 = std::numeric_limits<float>::lowest(), y1 = std::numeric_limits<float>::lowest();
  void add(Vec2 p) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  bool empty() const { return x0 > x1; }
  bool contains(Vec2 p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};

// The map's extent; empty when the file has no map levels.
Area mapArea(SQDB& db) {
  Area area;
  // Map levels exist only when exactly one table named MapInfo is present.
  if (db.getIntEntry("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'MapInfo'") != 1) return area;
  // The lowest ZoomNum level's size times its ZoomValue gives metres; for example, width 100 and
  // ZoomValue 2.5 give x from 0 to 250.
  auto rows = db.resultsOfQueryArray("SELECT width * ZoomValue, height * ZoomValue FROM MapInfo ORDER BY ZoomNum LIMIT 1");
  if (rows.empty() || rows[0].size() != 2 || rows[0][0].isNull() || rows[0][1].isNull()) return area;
  const auto w = static_cast<float>(rows[0][0].asDouble()), h = static_cast<float>(rows[0][1].asDouble());
  // Written negated so a NaN size also leaves the area empty.
  if (!(w > 0 && h > 0)) return area;
  area.add({0, 0});
  area.add({w, h});
  return area;
}

// The extent points are held to: the map, or for a city file without map levels the box around its
// streets and stops, which `planner` is loaded for.
Area cityArea(SQDB& db, PathFinding& planner) {
  Area area = mapArea(db);
  if (!area.empty()) return area;
  planner.PreloadData(db);
  const PlannerData& data = planner.Data();
  for (Vec2 p : data.points) area.add(p);
  for (const auto& s : data.stops) area.add({s.x, s.y});
  return area;
}

void checkInside(const citykit::CommandArgs& args, const std::string& name, Vec2 p, const Area& area) {
  // An empty area, meaning no map levels and no streets or stops, accepts any point.
  if (area.empty() || area.contains(p)) return;
  char text[200];
  std::snprintf(text, sizeof text, "%g %g is outside the city (x %g to %g, y %g to %g metres)", static_cast<double>(p.x),
                static_cast<double>(p.y), static_cast<double>(area.x0), static_cast<double>(area.x1),
                static_cast<double>(area.y0), static_cast<double>(area.y1));
  args.reject(name, text);
}

}  // namespace

PlannerArgs::PlannerArgs(const citykit::CommandArgs& args, PathFinding& planner) {
  const std::string path = args.cityFile("FILE.db3");
  constexpr double kFar = std::numeric_limits<double>::infinity();
  // Each coordinate must be 0 or more and is narrowed to float.
  start_ = {static_cast<float>(args.number("X1", 0, kFar)), static_cast<float>(args.number("Y1", 0, kFar))};
  end_ = {static_cast<float>(args.number("X2", 0, kFar)), static_cast<float>(args.number("Y2", 0, kFar))};
  if (!db_.openPath(path)) {
    std::fprintf(stderr, "%s: cannot open %s\n", args.program().c_str(), path.c_str());
    // ok_ stays false here, so the caller learns of the unopened file through ok() rather than an
    // exception.
    return;
  }
  planner.PreloadData(db_);
  const Area area = cityArea(db_, planner);
  checkInside(args, "X1 Y1", start_, area);
  checkInside(args, "X2 Y2", end_, area);
  // Runs after both inside checks, so an outside point is reported before a zero-length journey.
  checkJourney(args, "X2 Y2", start_, end_);
  ok_ = true;
}

Vec2 PlannerArgs::point(const citykit::CommandArgs& args, const std::string& name, SQDB& db) {
  const std::vector<double> xy = args.numbers(name, 0, std::numeric_limits<double>::infinity());
  const Vec2 p{static_cast<float>(xy[0]), static_cast<float>(xy[1])};
  // Built empty on each call; cityArea fills it only when the file has no usable map level.
  PathFinding planner;  // loaded only for a city file without map levels
  checkInside(args, name, p, cityArea(db, planner));
  return p;
}

void PlannerArgs::checkJourney(const citykit::CommandArgs& args, const std::string& name, Vec2 start, Vec2 end) {
  // The comparison is exact on floats, so points even a fraction of a metre apart count as a
  // journey.
  if (start == end) args.reject(name, "the end is the start: there is no journey to plan");
}

}  // namespace cityctl
