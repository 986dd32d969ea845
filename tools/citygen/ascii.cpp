// citygen ascii DRAWING.txt OUT.db3: a city database whose planner tables come from a drawing.
//
// The file holds the drawing (see citykit/AsciiNetwork.h), a line "--", then one directive a line:
//   route ID NAME STOPS [GEOMETRY]   stops and polyline letters, in driving order
//   near xy                          stops x and y are within walking reach of each other
//   near-distance D                  stops closer than D map units are
//   cell C / speed V                 map units per character, map units per second on the streets

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "citykit/AsciiNetwork.h"
#include "citykit/CitySchema.h"
#include "citykit/Command.h"

namespace {

int ascii(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: citygen ascii DRAWING.txt OUT.db3\n");
    return 2;
  }
  std::ifstream in(args[0]);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", args[0].c_str());
    return 2;
  }
  std::string drawing, line;
  while (std::getline(in, line) && line != "--") drawing += line + "\n";
  float cell = 100, speed = 10, nearDistance = 0;
  std::vector<citykit::AsciiRoute> routes;
  std::vector<std::string> near;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    bool ok = true;
    if (word == "route") {
      citykit::AsciiRoute r;
      ok = static_cast<bool>(words >> r.id >> r.name >> r.stops);
      words >> r.geometry;
      routes.push_back(r);
    } else if (word == "near") {
      ok = static_cast<bool>(words >> word) && word.size() == 2;
      near.push_back(word);
    } else if (word == "near-distance") {
      ok = static_cast<bool>(words >> nearDistance);
    } else if (word == "cell") {
      ok = static_cast<bool>(words >> cell) && cell > 0;
    } else if (word == "speed") {
      ok = static_cast<bool>(words >> speed) && speed > 0;
    } else {
      ok = false;
    }
    if (!ok) {
      std::fprintf(stderr, "%s: directive %d not understood: %s\n", args[0].c_str(), lineNo, line.c_str());
      return 2;
    }
  }
  try {
    citykit::AsciiNetwork net(drawing, cell, speed);
    net.routes = routes;
    net.nearPairs = near;
    net.nearDistance = nearDistance;
    auto db = citykit::createCityDatabase(args[1]);
    if (!db || !net.write(*db)) {
      std::fprintf(stderr, "cannot write %s\n", args[1].c_str());
      return 1;
    }
    std::printf("%zu edges (%d forward), %zu routes -> %s\n", net.edges().size(), net.forwardCount(), routes.size(),
                args[1].c_str());
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "%s: %s\n", args[0].c_str(), e.what());
    return 2;
  }
  return 0;
}

}  // namespace

REGISTER_COMMAND("ascii", "ascii DRAWING.txt OUT.db3   planner tables from a drawing of streets and stops", ascii);
