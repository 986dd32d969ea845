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
#include "citykit/PendingOutput.h"

namespace {

int ascii(const citykit::CommandArgs& args) {
  const std::string drawingFile = args.inputFile("DRAWING.txt");
  const std::string out = args.outputFile("OUT.db3", citykit::CommandArgs::isCityDatabase, "a city database");
  std::ifstream in(drawingFile);
  if (!in) args.reject("DRAWING.txt", "cannot read " + drawingFile);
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
    if (!ok) args.reject(drawingFile, "directive " + std::to_string(lineNo) + " not understood: " + line);
  }
  try {
    citykit::AsciiNetwork net(drawing, cell, speed);
    net.routes = routes;
    net.nearPairs = near;
    net.nearDistance = nearDistance;
    citykit::PendingOutput file(out);
    {
      auto db = citykit::createCityDatabase(file.path());
      if (!db || !net.write(*db)) {
        std::fprintf(stderr, "citygen ascii: cannot write %s\n", out.c_str());
        return citykit::CommandArgs::kFailed;
      }
    }
    if (!file.commit()) {
      std::fprintf(stderr, "citygen ascii: cannot write %s\n", out.c_str());
      return citykit::CommandArgs::kFailed;
    }
    std::printf("%zu edges (%d forward), %zu routes -> %s\n", net.edges().size(), net.forwardCount(), routes.size(),
                out.c_str());
  } catch (const std::invalid_argument& e) {
    args.reject(drawingFile, e.what());
  }
  return 0;
}

}  // namespace

REGISTER_COMMAND("ascii", "DRAWING.txt OUT.db3",
                 "A city database whose planner tables come from a drawing.\n"
                 "Streets, stops and routes come from a drawing of streets and\n"
                 "stops; see tools/citykit/AsciiNetwork.h and tools/citygen/ascii.cpp for the drawing and its\n"
                 "directives. OUT.db3 may replace only a city database.",
                 ascii);
