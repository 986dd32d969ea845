// cityctl mapshot: one frame of a city's map, drawn headless the way the map view draws it, as PNG;
// optionally with an object shown, a road path or an itinerary, the traffic cameras, and a tap.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "application/Application.h"
#include "application/Globals.h"
#include "citykit/Command.h"
#include "citykit/PendingOutput.h"
#include "cityctl/PlannerArgs.h"
#include "core/City.h"
#include "core/SQDB.h"
#include "core/SearchClass.h"
#include "map/CameraController.h"
#include "map/EAGLView.h"
#include "map/MapController.h"
#include "map/UtmProjection.h"
#include "platform/base/Files.h"
#include "platform/gl/GLContext.h"
#include "platform/graphics/Resources.h"
#include "platform/location/LocationSources.h"
#include "platform/runloop/RunLoop.h"
#include "transport/PathFinding.h"
#include "transport/TransportController.h"

namespace {

// A live source (a daemon) sends its fixes as real time passes: the virtual clock goes along with
// it for `seconds`, waiting on the source's descriptor in between, so that what it sent in that
// time arrives and the timers of the map (the extrapolation) fire at its pace.
void playInRealTime(platform::RunLoop& loop, double seconds) {
  const auto start = std::chrono::steady_clock::now();
  double played = 0;
  while (played < seconds) {
    loop.pollDescriptors(std::min(0.05, seconds - played));
    const double now = std::min(seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    loop.advance(now - played);
    played = now;
  }
}

bool isPng(const std::string& path) {
  const auto head = platform::readFile(path);
  return head && head->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

struct Level {
  int zoom;
  double width, height, zoomValue;
};

std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t at; (at = text.find(sep, start)) != std::string::npos; start = at + 1) parts.push_back(text.substr(start, at - start));
  parts.push_back(text.substr(start));
  return parts;
}

bool wholeNumber(const std::string& t, int* out) {
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (t.empty() || *end != '\0' || v < -2147483647L || v > 2147483647L) return false;
  *out = static_cast<int>(v);
  return true;
}

// --show house:ID | street:ID[:GOID] | route:NAME | bus:STOPID, as the search would hand it over; one
// the view would not find in the city is refused rather than drawn as an empty frame.
SearchItemPtr objectToShow(const citykit::CommandArgs& args, SQDB& db) {
  const std::string what = args.text("--show");
  const size_t colon = what.find(':');
  const std::string kind = what.substr(0, colon == std::string::npos ? what.size() : colon);
  const std::string rest = colon == std::string::npos ? std::string() : what.substr(colon + 1);
  auto item = std::make_shared<SearchItem>();
  if (kind == "route") {
    if (rest.empty()) args.reject("--show", "route: needs a name");
    if (SearchClass(db).get_route_points(rest).empty()) args.reject("--show", "no route " + rest);
    item->Type = "route";
    item->Name = rest;
    return item;
  }
  const std::vector<std::string> ids = split(rest, ':');
  int id = 0, goid = 0;
  if (!wholeNumber(ids[0], &id) || (ids.size() > 1 && (kind != "street" || ids.size() > 2 || !wholeNumber(ids[1], &goid))))
    args.reject("--show", "expected house:ID, street:ID[:GOID], route:NAME or bus:STOPID, not " + what);
  if (kind == "house" || kind == "street") {
    if (!SearchClass(db).get_house_place(id, goid)) args.reject("--show", "no " + kind + " " + rest);
    // The view selects the street by its group: one the street is not in would select another, or nothing.
    if (kind == "street" && goid != 0 &&
        db.resultsOfQuery("SELECT 1 FROM RoadInfo WHERE id = ?1 AND goid = ?2", {id, goid}).empty())
      args.reject("--show", "street " + std::to_string(id) + " is not in group " + std::to_string(goid));
    item->Type = kind;
    item->uuid = id;
    item->goid = goid;
    return item;
  }
  if (kind != "bus") args.reject("--show", "expected house:ID, street:ID[:GOID], route:NAME or bus:STOPID, not " + what);
  const auto rows = db.resultsOfQuery("SELECT id, name, x, y, uuoid FROM dv_stops WHERE id = ?1", {id});
  if (rows.empty()) args.reject("--show", "no stop " + std::to_string(id));
  item->Type = "bus";
  item->idnum = platform::lookup(rows.front(), "id");
  item->Name = platform::lookup(rows.front(), "name").asText();
  item->x = platform::lookup(rows.front(), "x").asFloat();
  item->y = platform::lookup(rows.front(), "y").asFloat();
  int guid = 0;
  wholeNumber(platform::lookup(rows.front(), "uuoid").asText(), &guid);
  item->uuid = guid;
  return item;
}

// What a tap did: the camera opened or the item the map controller was handed, as one line.
std::string tapResult(const CameraItemPtr& camera, const SearchItemPtr& item) {
  if (camera) return "camera " + std::to_string(camera->idnum) + " " + camera->name;
  if (!item) return "nothing";
  if (item->Type == "bus") return "stop " + item->idnum.asText() + " " + item->Name;
  return item->Type + " " + std::to_string(item->uuid) + " " + std::to_string(item->goid) + " " + item->Name;
}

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
             "SELECT ZoomNum, width, height, ZoomValue FROM MapInfo WHERE width > 0 AND height > 0 AND ZoomValue > 0 "
             "ORDER BY ZoomNum"))
      levels.push_back({static_cast<int>(r[0].asInt64()), r[1].asDouble(), r[2].asDouble(), r[3].asDouble()});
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
  // Journeys are between points of the city's map, in map units (metres).
  const double mapW = levels.front().width * levels.front().zoomValue, mapH = levels.front().height * levels.front().zoomValue;
  auto journey = [&](const char* name) {
    const std::vector<double> v = args.numbers(name, 0, std::max(mapW, mapH));
    if (v[0] > mapW || v[2] > mapW || v[1] > mapH || v[3] > mapH) args.reject(name, "a point lies outside the city");
    cityctl::PlannerArgs::checkJourney(args, name, {float(v[0]), float(v[1])}, {float(v[2]), float(v[3])});
    return v;
  };
  const std::vector<double> path = args.has("--path") ? journey("--path") : std::vector<double>{};
  const std::vector<double> transit = args.has("--transit") ? journey("--transit") : std::vector<double>{};
  const int variant = static_cast<int>(args.integer("--variant", 0, 4, 0));
  if (args.has("--variant") && !args.has("--transit")) args.reject("--variant", "needs --transit");
  const float viewW = tablet ? 1024.0f : 320.0f, viewH = tablet ? 768.0f : 480.0f;
  const std::vector<double> tap = args.has("--tap") ? args.numbers("--tap", 0, std::max(viewW, viewH)) : std::vector<double>{};
  if (!tap.empty() && (tap[0] >= viewW || tap[1] >= viewH)) args.reject("--tap", "the point lies outside the view");
  const SearchItemPtr shown = args.has("--show") ? objectToShow(args, database) : nullptr;
  // The position: a fixed point, or any source the application takes, played for --after seconds.
  if (args.has("--gps") && args.has("--location")) args.reject("--gps", "give --gps or --location, not both");
  std::shared_ptr<platform::LocationSource> source;
  if (args.has("--gps") || args.has("--location")) {
    const bool fixed = args.has("--gps");
    std::string why;
    source = platform::MakeLocationSource(fixed ? "fixed:" + args.text("--gps") : args.text("--location"), &why);
    // The source's own words would speak of the fixed: form, which --gps spares the user.
    if (!source && fixed)
      args.reject("--gps", "expected LAT,LON in degrees (latitude -90 to 90, longitude -180 to 180), not " + args.text("--gps"));
    if (!source) args.reject("--location", why);
  }
  const double after = args.number("--after", 0, 3600, 1);
  if (args.has("--after") && !args.has("--location")) args.reject("--after", "needs --location");
  const std::string zone = args.has("--zone") ? args.text("--zone") : "46";
  int zoneNumber = 0;
  bool south = false;
  if (!UtmProjection::ParseZone(zone, &zoneNumber, &south))
    args.reject("--zone", "a UTM zone is a number from 1 to 60, optionally followed by N or S, not " + zone);

  auto& loop = platform::RunLoop::main();
  loop.reset();
  loop.setVirtualClock(true);
  auto ctx = platform::gl::HeadlessContext::create();
  if (!ctx) {
    std::fprintf(stderr, "cityctl mapshot: no OpenGL ES context\n");
    return citykit::CommandArgs::kFailed;
  }
  platform::Image frame;
  ctx->setFrameSink([&](platform::Image&& img) { frame = std::move(img); });
  int rc = 0;
  // However the frame ends (a variant the plan does not have ends it early), the process-wide state goes back.
  struct Restore {
    ~Restore() {
      platform::setLocationSource(nullptr);
      platform::RunLoop::main().reset();
    }
  } restore;
  platform::setLocationSource(source);
  {
    Application app(tablet ? kDeviceTablet : kDevicePhone);
    app.PauseRender();  // frames are taken by hand, on the virtual clock
    gCityDB = &database;
    auto city = std::make_shared<City>();
    city->DBName = db;
    app.CurrentCity = city;
    EAGLView& view = *gMapView;
    view.setContext(std::move(ctx));
    view.setFrame(0, 0, viewW, viewH);
    view.SetCity(city, &database, level->zoom, static_cast<float>(x), static_cast<float>(y));
    auto frameStep = [&] {
      loop.advance(1.0 / 30);
      view.update(1.0f / 30.0f);
    };
    frameStep();  // the tiles under the view are loaded: what is shown or tapped is found in them

    if (args.has("--cameras")) gCameraController->SetDrawCameras(true);
    if (shown) view.ShowObject(shown, 1);
    PathFinding& planner = *gTransportController->pathFinding;
    if (!path.empty() || !transit.empty()) planner.PreloadData(database);
    // Both plans are made before anything is said: the itinerary asked for may not be among them.
    std::vector<Vec2> points;
    const bool pathFound = !path.empty() &&
                           planner.SearchPut2(&points, {float(path[0]), float(path[1])}, {float(path[2]), float(path[3])}) &&
                           points.size() > 2;
    const bool transitFound =
        !transit.empty() && planner.SearchRout(float(transit[0]), float(transit[1]), float(transit[2]), float(transit[3]));
    int itineraries = 0;
    if (transitFound)
      for (const auto& rec : planner.path) itineraries += rec.leg_no == 0;
    if (variant > 0 && variant >= itineraries) {
      const std::string found = itineraries == 0   ? "no itinerary was found"
                                : itineraries == 1 ? "1 itinerary was found (variant 0)"
                                                   : std::to_string(itineraries) + " itineraries were found (variants 0 to " +
                                                         std::to_string(itineraries - 1) + ")";
      args.reject("--variant", "there is no variant " + std::to_string(variant) + ": " + found);
    }
    if (pathFound) {
      view.ShowPath(&points);
      std::printf("path: %zu points, %.0f m\n", points.size() - 1, points.back().x);
    } else if (!path.empty()) {
      std::printf("path: none\n");
    }
    if (transitFound) {
      view.ShowPublicRoute(gTransportController->TransitLegs(), variant);
      std::printf("transit: %d itineraries, showing %d\n", itineraries, variant);
    } else if (!transit.empty()) {
      std::printf("transit: none\n");
    }
    if (!tap.empty()) {
      frameStep();  // camera icons and a new level's tiles are in place before the finger lands
      gMapController->CurrentAddress.reset();
      gCameraController->ShownCamera.reset();
      platform::UIEvent e;
      platform::UITouch t;
      t.location = t.previousLocation = {float(tap[0]), float(tap[1])};
      t.timestamp = loop.now();
      e.allTouches = {t};
      view.touchesBegan(e.allTouches, e);
      view.touchesEnded(e.allTouches, e);
      loop.advance(EAGLView::kTapDelay + 0.01);
      std::printf("%s\n", tapResult(gCameraController->ShownCamera, gMapController->CurrentAddress).c_str());
    }
    if (source) {
      // Following the position, as after a press on the GPS button.
      gMapController->UpdateGpsZone(zone);
      gMapController->GpsState = 1;
      if (source->live())
        playInRealTime(loop, after);
      else
        loop.advance(after);
      if (view.GpsLocation.x != 0)
        std::printf("gps: %.1f %.1f (metres from the north-west corner)\n", view.GpsLocation.x, view.GpsLocation.y);
      else
        std::printf("gps: no position in the city\n");
    }
    // The flag takes 0.3 s to drop.
    for (int i = 0; i < 11; ++i) frameStep();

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
  return rc;
}

}  // namespace

REGISTER_COMMAND("mapshot",
                 "FILE.db3 [--tablet] [--zoom Z] [--x X --y Y] [--show WHAT] [--path X1 Y1 X2 Y2]\n"
                 "[--transit X1 Y1 X2 Y2] [--variant N] [--cameras] [--tap X Y] [--gps LAT,LON]\n"
                 "[--location SOURCE] [--after SECONDS] [--zone Z] [--resources DIR] --out FILE.png",
                 "Draws one frame of the map into a PNG picture.\n"
                 "Draws the city's map headless, as the map view draws it: at the\n"
                 "phone size (320x480 points) or with --tablet the tablet size (1024x768), at map level Z (default:\n"
                 "the first), centred on X Y in that level's units (0 to the level's width and height; default: its\n"
                 "middle). --resources names the folder of the map's images and glyph table.\n"
                 "Over the map: --show house:ID, street:ID[:GOID], route:NAME or bus:STOPID centres on that object\n"
                 "and selects it; --path draws the road path and --transit itinerary N (--variant, from 0) between\n"
                 "two points in metres from the city's north-west corner; --cameras shows the traffic cameras.\n"
                 "--tap taps the view point X Y and prints what it found (camera ID NAME, house ID GROUP TEXT,\n"
                 "stop ID NAME, street ID GROUP TEXT or nothing); the frame is taken once the flag has dropped.\n"
                 "--gps draws the position mark at LAT,LON (degrees) with the map following it; --location takes\n"
                 "any source velkor takes (gpx:FILE, nmea:FILE, gpsd[:HOST:PORT], fixed:LAT,LON) and plays it for\n"
                 "--after seconds (default 1): a recorded one at once on the virtual clock, a gpsd daemon in real\n"
                 "time. Positions are projected into UTM zone Z (default 46).",
                 mapshot);
