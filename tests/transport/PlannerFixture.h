#pragma once
// Planner fixtures: an in-memory database with the three planner tables, filled from a drawing or
// from raw rows, loaded into a PathFinding.

#include <memory>

#include "citykit/AsciiNetwork.h"
#include "core/SQDB.h"
#include "transport/PathFinding.h"

inline std::unique_ptr<SQDB> plannerDatabase() {
  auto db = std::make_unique<SQDB>();
  if (!db->openPath(":memory:") || !citykit::createPlannerTables(*db)) return nullptr;
  return db;
}

inline std::unique_ptr<PathFinding> loadNetwork(const citykit::AsciiNetwork& net) {
  auto db = plannerDatabase();
  if (!db || !net.write(*db)) return nullptr;
  auto pf = std::make_unique<PathFinding>();
  pf->PreloadData(*db);
  return pf;
}
