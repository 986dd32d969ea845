// citygen track FILE.db3 OUT.gpx: a walk along the city's streets as a recorded GPS track.

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "citykit/Command.h"
#include "citykit/PendingOutput.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "map/UtmProjection.h"
#include "platform/base/Files.h"
#include "transport/PathFinding.h"

namespace {

// An existing OUT.gpx may be replaced only if its text contains "<gpx"; an unreadable file does
// not count as a track.
bool isGpx(const std::string& path) {
  const auto text = platform::readFile(path);
  return text && text->find("<gpx") != std::string::npos;
}

// The points every `step` metres along a polyline, its ends included.
std::vector<Vec2> resample(const std::vector<Vec2>& line, double step) {
  // Needs a non-empty line. Example with step 1 along (0,0), (0,2.5), (0,4): the first segment
  // yields y = 1 and 2 and carries 0.5; the second starts 0.5 in and yields y = 3 and 4. The end
  // already matches, so the output is 0, 1, 2, 3, 4.
  std::vector<Vec2> out = {line.front()};
  double carried = 0;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec2 a = line[i], b = line[i + 1];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    double at = step - carried;
    for (; at <= len; at += step)
      out.push_back({static_cast<float>(a.x + (b.x - a.x) * at / len), static_cast<float>(a.y + (b.y - a.y) * at / len)});
    // carried is how far this segment's end lies past the last point emitted, so the next point
    // falls step - carried into the next segment.
    carried = len - (at - step);
  }
  // The polyline's end is appended unless the last sample landed exactly on it.
  if (!(out.back() == line.back())) out.push_back(line.back());
  return out;
}

int track(const citykit::CommandArgs& args) {
  const std::string path = args.cityFile("FILE.db3");
  const std::string out = args.outputFile("OUT.gpx", isGpx, "a GPX track");
  const std::string zone = args.has("--zone") ? args.text("--zone") : citykit::kSynthGpsZone;
  // Speed is also the sampling step in metres, because consecutive points are stamped one second
  // apart.
  const double speed = args.number("--speed", 0.5, 40, 1.4);
  int number = 0;
  bool south = false;
  if (!UtmProjection::ParseZone(zone, &number, &south))
    args.reject("--zone", "a UTM zone is a number from 1 to 60, optionally followed by N or S, not " + zone);
  SQDB db;
  if (!db.openPath(path)) {
    std::fprintf(stderr, "citygen track: cannot open %s\n", path.c_str());
    return citykit::CommandArgs::kFailed;
  }
  // Uses the map level with the lowest ZoomNum; its x, y, width and height, scaled by its
  // ZoomValue, give the city's western edge, southern edge and extent.
  auto levels = db.resultsOfQueryArray("SELECT x, y, width, height, ZoomValue FROM MapInfo ORDER BY ZoomNum LIMIT 1");
  if (levels.empty()) args.reject("FILE.db3", "the city has no map levels: " + path);
  const double v = levels[0][4].asDouble();
  const double west = v * levels[0][0].asDouble(), southEdge = v * levels[0][1].asDouble();
  const double W = v * levels[0][2].asDouble(), H = v * levels[0][3].asDouble();

  // Across the middle of the town, by its streets.
  PathFinding planner;
  planner.PreloadData(db);
  std::vector<Vec2> path2;
  // The walk runs from 30 % across and 35 % down the extent to 70 % across and 65 % down, measured
  // from the top-left corner.
  const Vec2 from = {static_cast<float>(W * 0.3), static_cast<float>(H * 0.35)};
  const Vec2 to = {static_cast<float>(W * 0.7), static_cast<float>(H * 0.65)};
  // At least three entries are needed: two points of the walk plus the length record removed next.
  if (!planner.SearchPut2(&path2, from, to) || path2.size() < 3) {
    std::fprintf(stderr, "citygen track: the city's streets give no walk across it\n");
    return citykit::CommandArgs::kFailed;
  }
  path2.pop_back();  // the length record
  const std::vector<Vec2> walk = resample(path2, speed);
  auto utm = UtmProjection::FromZone(zone);
  if (!utm) return citykit::CommandArgs::kFailed;

  std::string gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<gpx version=\"1.1\" creator=\"citygen track\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                    "<trk><name>walk</name><trkseg>\n";
  const std::time_t start = 1797069600;  // 2026-12-12 10:00:00 UTC: the same track every time
  for (size_t i = 0; i < walk.size(); ++i) {
    double lat = 0, lon = 0;
    // Map y grows southward from the top edge, so northing is southEdge + H - y. A point the
    // projection cannot invert is dropped, but its second still passes, which leaves a gap in the
    // times.
    if (!utm->Inverse(walk[i].x + west, southEdge + H - walk[i].y, &lat, &lon)) continue;
    const std::time_t t = start + static_cast<std::time_t>(i);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char line[200];
    std::snprintf(line, sizeof line,
                  "<trkpt lat=\"%.8f\" lon=\"%.8f\"><time>%04d-%02d-%02dT%02d:%02d:%02dZ</time></trkpt>\n", lat, lon,
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    gpx += line;
  }
  gpx += "</trkseg></trk>\n</gpx>\n";
  citykit::PendingOutput file(out);
  // OUT.gpx changes only if both the write to the pending path and the commit succeed.
  if (!platform::writeFileAtomic(file.path(), gpx) || !file.commit()) {
    std::fprintf(stderr, "citygen track: cannot write %s\n", out.c_str());
    return citykit::CommandArgs::kFailed;
  }
  // The length printed is the planner's PathLen, not a length measured from the resampled points.
  std::printf("walk of %.0f m, %zu points a second apart at %.1f m/s, zone %s -> %s\n",
              static_cast<double>(planner.PathLen), walk.size(), speed, zone.c_str(), out.c_str());
  return 0;
}

}  // namespace

REGISTER_COMMAND("track", "FILE.db3 [--zone Z] [--speed S] OUT.gpx",
                 "A walk along the city's streets as a recorded GPS track.\n"
                 "Takes the road path across the middle of the town and writes it as a GPX track of one point a\n"
                 "second at S metres a second (default 1.4), in WGS84 degrees for UTM zone Z (default 37, the\n"
                 "zone the synthetic town lies in). velkor --location gpx:OUT.gpx replays it.",
                 track);
