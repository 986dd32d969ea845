// cityctl mapshot: one frame of a city's map, drawn headless the way the map view draws it, as PNG.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "citykit/Command.h"
#include "core/City.h"
#include "application/Globals.h"
#include "core/SQDB.h"
#include "map/EAGLView.h"
#include "platform/base/Files.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/Resources.h"

namespace {

bool parseNumber(const std::string& text, double* out) {
  char* end = nullptr;
  *out = std::strtod(text.c_str(), &end);
  return !text.empty() && end && *end == '\0';
}

int mapshot(const std::vector<std::string>& args) {
  std::string db, out, resources;
  bool tablet = false;
  double zoom = -1, x = -1, y = -1;
  bool haveX = false, haveY = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](double* v) {
      if (i + 1 >= args.size() || !parseNumber(args[i + 1], v)) return false;
      ++i;
      return true;
    };
    if (a == "--tablet") {
      tablet = true;
    } else if (a == "--zoom") {
      if (!value(&zoom)) return std::fprintf(stderr, "mapshot: --zoom needs a number\n"), 2;
    } else if (a == "--x") {
      if (!(haveX = value(&x))) return std::fprintf(stderr, "mapshot: --x needs a number\n"), 2;
    } else if (a == "--y") {
      if (!(haveY = value(&y))) return std::fprintf(stderr, "mapshot: --y needs a number\n"), 2;
    } else if (a == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else if (a == "--resources" && i + 1 < args.size()) {
      resources = args[++i];
    } else if (!a.empty() && a[0] != '-' && db.empty()) {
      db = a;
    } else {
      std::fprintf(stderr, "mapshot: unexpected argument %s\n", a.c_str());
      return 2;
    }
  }
  if (db.empty() || out.empty() || haveX != haveY) {
    std::fprintf(stderr, "usage: cityctl mapshot FILE.db3 [--tablet] [--zoom Z] [--x X --y Y] --out FILE.png\n");
    return 2;
  }
  if (!platform::fileExists(db)) {
    std::fprintf(stderr, "mapshot: %s does not exist\n", db.c_str());
    return 1;
  }
  if (!resources.empty()) platform::setResourceDirectory(resources);

  SQDB database;
  if (!database.openPath(db)) {
    std::fprintf(stderr, "mapshot: cannot open %s\n", db.c_str());
    return 1;
  }
  const int previousDevice = gDeviceType;
  gDeviceType = tablet ? kDeviceTablet : kDevicePhone;
  gCityDB = &database;

  auto ctx = platform::gl::HeadlessContext::create();
  if (!ctx) {
    std::fprintf(stderr, "mapshot: no OpenGL ES context\n");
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
    view.SetCity(city, static_cast<int>(zoom), static_cast<float>(x), static_cast<float>(y));
    view.update(1.0f / 30.0f);
    if (frame.empty()) {
      std::fprintf(stderr, "mapshot: the city has no map to draw\n");
      rc = 1;
    } else if (!frame.writePNG(out)) {
      std::fprintf(stderr, "mapshot: cannot write %s\n", out.c_str());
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

REGISTER_COMMAND("mapshot", "FILE.db3 [--tablet] [--zoom Z] [--x X --y Y] [--resources DIR] --out FILE.png", mapshot);
