// cityctl mapshot: one frame of a city's map, drawn headless the way the map view draws it, as PNG.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "citykit/Command.h"
#include "citykit/PendingOutput.h"
#include "core/City.h"
#include "application/Globals.h"
#include "core/SQDB.h"
#include "map/EAGLView.h"
#include "platform/base/Files.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/Resources.h"

namespace {

bool isPng(const std::string& path) {
  const auto head = platform::readFile(path);
  return head && head->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

struct Level {
  int zoom;
  double width, height;
};

int mapshot(const citykit::CommandArgs& args) {
  const std::string db = args.cityFile("FILE.db3");
  const std::string out = args.outputFile("--out", isPng, "a PNG picture");
  const bool tablet = args.has("--tablet");
  if (args.has("--resources")) platform::setResourceDirectory(args.directory("--resources"));

  SQDB database;
  if (!database.openPath(db)) {
    std::fprintf(stderr, "cityctl mapshot: cannot open %s\n", db.c_str());
    return citykit::CommandArgs::kFailed;
  }
  // The levels the view can show; a city without one would only give a blank picture.
  std::vector<Level> levels;
  if (database.getIntEntry("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'MapInfo'") == 1)
    for (const auto& r : database.resultsOfQueryArray(
             "SELECT ZoomNum, width, height FROM MapInfo WHERE width > 0 AND height > 0 AND ZoomValue > 0 ORDER BY ZoomNum"))
      levels.push_back({static_cast<int>(r[0].asInt64()), r[1].asDouble(), r[2].asDouble()});
  if (levels.empty()) args.reject("FILE.db3", "the city has no map levels: " + db);
  const Level* level = &levels.front();
  if (args.has("--zoom")) {
    const long long z = args.integer("--zoom", levels.front().zoom, levels.back().zoom);
    level = nullptr;
    for (const auto& l : levels)
      if (l.zoom == z) level = &l;
    if (!level) args.reject("--zoom", "level " + std::to_string(z) + " is not in the city");
  }
  // The centre, in the level's units; the middle of the level when not given.
  const double x = args.number("--x", 0, level->width, -1), y = args.number("--y", 0, level->height, -1);

  const int previousDevice = gDeviceType;
  gDeviceType = tablet ? kDeviceTablet : kDevicePhone;
  gCityDB = &database;

  auto ctx = platform::gl::HeadlessContext::create();
  if (!ctx) {
    std::fprintf(stderr, "cityctl mapshot: no OpenGL ES context\n");
    gCityDB = nullptr;
    gDeviceType = previousDevice;
    return 1;
  }
  platform::Image frame;
  ctx->setFrameSink([&](platform::Image&& img) { frame = std::move(img); });
  int rc = 0;
  {
    EAGLView view(0, 0, tablet ? 1024.0f : 320.0f, tablet ? 768.0f : 480.0f);
    view.setContext(std::move(ctx));
    auto city = std::make_shared<City>();
    city->DBName = db;
    view.SetCity(city, level->zoom, static_cast<float>(x), static_cast<float>(y));
    view.update(1.0f / 30.0f);
    if (frame.empty()) {
      std::fprintf(stderr, "cityctl mapshot: the city has no map to draw\n");
      rc = 1;
    } else if (citykit::PendingOutput png(out); !frame.writePNG(png.path()) || !png.commit()) {
      std::fprintf(stderr, "cityctl mapshot: cannot write %s\n", out.c_str());
      rc = 1;
    } else {
      const float v = view.CurrentZoomValueForLayer;
      std::printf("level %d, centre %.1f %.1f, %d tiles loaded in %.1f ms, %dx%d -> %s\n", view.zoom,
                  view.pos.x / v + view.frameWidth / 2, view.pos.y / v + view.frameHeight / 2,
                  view.stats.tilesLoaded, view.stats.loadSeconds * 1000, frame.width, frame.height, out.c_str());
    }
  }
  gCityDB = nullptr;
  gDeviceType = previousDevice;
  return rc;
}

}  // namespace

REGISTER_COMMAND("mapshot", "FILE.db3 [--tablet] [--zoom Z] [--x X --y Y] [--resources DIR] --out FILE.png",
                 "Draws one frame of the map into a PNG picture.\n"
                 "Draws the city's map headless, as the map view draws it: at the\n"
                 "phone size (320x480 points) or with --tablet the tablet size (1024x768), at map level Z (default:\n"
                 "the first), centred on X Y in that level's units (0 to the level's width and height; default: its\n"
                 "middle). --resources names the folder of the map's images and glyph table.",
                 mapshot);
