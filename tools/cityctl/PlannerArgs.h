#pragma once
// What the planner sub-commands (route, transit) share: a city file and two points of it, read by
// one rule. Points are in metres from the city's north-west corner (x east, y south), the units of
// the road graph. Both must lie inside the city: within its map (the first level's width and
// height, times its metres per level unit), or for a city file without map levels within the box
// around its streets and stops. An end equal to the start is refused as well: there is no journey.

#include <string>

#include "citykit/CommandArgs.h"
#include "core/SQDB.h"
#include "core/Vec2.h"
#include "transport/PathFinding.h"

namespace cityctl {

class PlannerArgs {
 public:
  static constexpr const char* kSynopsis = "FILE.db3 X1 Y1 X2 Y2";
  static constexpr const char* kPointsHelp =
      "X1 Y1 is the start and X2 Y2 the end, in metres from the city's north-west corner (x east,\n"
      "y south). Points outside the city, and an end equal to the start, are refused (exit 2).";

  // Opens the city, loads its planner data into `planner` and checks the points; throws
  // CommandArgs::Error when an argument is wrong. `ok()` is false when the file would not open.
  PlannerArgs(const citykit::CommandArgs& args, PathFinding& planner);

  // The point that option `name` gives as X Y, held to the city of `db` by the same rule as the
  // points above; throws CommandArgs::Error when it is not one.
  static Vec2 point(const citykit::CommandArgs& args, const std::string& name, SQDB& db);
  // Refuses, as argument `name`, a journey that ends where it starts.
  static void checkJourney(const citykit::CommandArgs& args, const std::string& name, Vec2 start, Vec2 end);

  bool ok() const { return ok_; }
  SQDB& db() { return db_; }
  Vec2 start() const { return start_; }
  Vec2 end() const { return end_; }

 private:
  SQDB db_;
  Vec2 start_, end_;
  bool ok_ = false;
};

}  // namespace cityctl
