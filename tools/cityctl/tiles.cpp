// cityctl tiles FILE.db3: decodes every map tile and street of a city and prints, per zoom level and
// in all, what they hold and how many records were dropped as broken. Exit 0 unless the file cannot
// be opened.

#include <cstdio>

#include "citykit/Command.h"
#include "citykit/MapTileScan.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"
#include "platform/graphics/Resources.h"

namespace {

void row(const char* name, const TileStats& s) {
  std::printf("%-6s %7d %8d %7d %6d %7d %7d %8d %8d\n", name, s.tiles, s.houses, s.roads, s.stops, s.labels, s.layers,
              s.letters, s.dropped);
}

int runTiles(const citykit::CommandArgs& args) {
  const std::string path = args.cityFile("FILE.db3");
  SQDB db;
  if (!db.openPath(path)) {
    std::fprintf(stderr, "cityctl tiles: %s: cannot open\n", path.c_str());
    return citykit::CommandArgs::kFailed;
  }
  // Labels are laid out with the glyph table the build made, as the map does.
  if (platform::resourceDirectory().empty()) platform::setResourceDirectory(VELKOR_RESOURCE_DIR);
  FontGlyphs glyphs;
  glyphs.Load("Font");
  citykit::TileScan scan;
  // A file without the map tables is reported, but it did open: nothing to count is not a failure.
  if (!citykit::scanTiles(db, glyphs, scan)) std::fprintf(stderr, "cityctl tiles: %s: no map tables\n", path.c_str());
  std::printf("%-6s %7s %8s %7s %6s %7s %7s %8s %8s\n", "level", "tiles", "houses", "roads", "stops", "labels", "layers",
              "letters", "dropped");
  for (const auto& [zoom, s] : scan.levels) row(std::to_string(zoom).c_str(), s);
  row("all", scan.all);
  std::printf("streets %d, dropped %d; %zu blob bytes\n", scan.streets, scan.streetsDropped, scan.bytes);
  if (scan.all.dropped) std::printf("first problem: %s\n", scan.all.firstProblem.c_str());
  return 0;
}

}  // namespace

REGISTER_COMMAND("tiles", "FILE.db3",
                 "Decodes every map tile and street and counts what they hold.\n"
                 "Prints per map level the tiles, houses, roads,\n"
                 "stops, labels, layers and letters they hold, and the records dropped as broken.",
                 runTiles);
