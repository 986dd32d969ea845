#pragma once
// The arguments the planner sub-commands share: an existing city file and two map points.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/SQDB.h"
#include "core/Vec2.h"
#include "platform/base/Files.h"

namespace cityctl {

inline bool openPlannerArgs(const std::vector<std::string>& args, const char* name, SQDB* db, Vec2* a, Vec2* b) {
  if (args.size() != 5) {
    std::fprintf(stderr, "usage: cityctl %s FILE.db3 X1 Y1 X2 Y2\n", name);
    return false;
  }
  float v[4];
  for (int i = 0; i < 4; ++i) {
    char* end = nullptr;
    v[i] = std::strtof(args[i + 1].c_str(), &end);
    if (end == args[i + 1].c_str() || *end || !std::isfinite(v[i])) {
      std::fprintf(stderr, "not a coordinate: %s\n", args[i + 1].c_str());
      return false;
    }
  }
  // Opening creates a missing file: look first.
  if (!platform::fileExists(args[0]) || !db->openPath(args[0])) {
    std::fprintf(stderr, "cannot open %s\n", args[0].c_str());
    return false;
  }
  *a = {v[0], v[1]};
  *b = {v[2], v[3]};
  return true;
}

}  // namespace cityctl
