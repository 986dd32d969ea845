// The location and camera tools on the synthetic town: cityctl locate against PROJ's own command
// line, a walk written by citygen track and replayed by mapshot, the address search, and a live
// camera picture from the devserver.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "platform/base/Files.h"
#include "platform/graphics/Image.h"
#include "platform/location/TrackReaders.h"
#include "support/DevServerProcess.h"
#include "support/FakeGpsd.h"
#include "support/Loopback.h"
#include "support/Nmea.h"
#include "support/RunTool.h"

namespace {

using testsupport::runTool;
using testsupport::shellQuote;

class LocationTools : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new platform::TempDir;
    ASSERT_EQ(runTool("citygen", "synth --scale 1 --seed 7 " + shellQuote(dir_->file("town.db3"))).status, 0);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string town() { return shellQuote(dir_->file("town.db3")); }
  static platform::TempDir* dir_;
};
platform::TempDir* LocationTools::dir_ = nullptr;

// What PROJ's cs2cs says for one point, "E N" to the millimetre.
std::string cs2cs(double lat, double lon, int zone, bool south) {
  char cmd[300];
  std::snprintf(cmd, sizeof cmd,
                "echo '%.9f %.9f' | cs2cs -f %%.3f +proj=latlong +datum=WGS84 +to +proj=utm +zone=%d%s +datum=WGS84 "
                "+units=m",
                lon, lat, zone, south ? " +south" : "");
  FILE* p = ::popen(cmd, "r");
  if (!p) return {};
  char buf[200] = {};
  const bool read = std::fgets(buf, sizeof buf, p) != nullptr;
  ::pclose(p);
  std::istringstream in(read ? buf : "");
  std::string e, n;
  in >> e >> n;
  return e + " " + n;
}

TEST_F(LocationTools, LocateAgreesWithProjsCommandLine) {
  struct Row {
    double lat, lon;
    const char* zone;
    int number;
    bool south;
  } rows[] = {{55.03, 82.92, "44", 44, false},
              {54.95, 40.85, "37", 37, false},
              {-33.8688, 151.2093, "56S", 56, true},
              {0.5, 9.1, "32N", 32, false},
              {69.65, 18.96, "34", 34, false}};
  for (const Row& r : rows) {
    char latlon[64];
    std::snprintf(latlon, sizeof latlon, "%.9f,%.9f", r.lat, r.lon);
    // "--" lets a southern latitude ("-33...") through as a value.
    auto run = runTool("cityctl", "locate " + town() + " --zone " + r.zone + " -- " + latlon);
    const std::string expected = "utm " + std::string(r.zone) + " " + cs2cs(r.lat, r.lon, r.number, r.south) + "\n";
    ASSERT_GT(expected.size(), 10u) << "cs2cs gave nothing";
    EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1), expected) << run.out;
  }
  // A point of the town: inside, and where on its first level (ZoomValue 4 at level 6).
  auto inside = runTool("cityctl", "locate " + town() + " --zone 37 54.948634,40.854904");
  EXPECT_EQ(inside.status, 0) << inside.out;
  EXPECT_NE(inside.out.find("level 6 199.99"), std::string::npos) << inside.out;  // (800, 641) metres / 4
  EXPECT_NE(inside.out.find(" 160.2"), std::string::npos) << inside.out;
  EXPECT_NE(inside.out.find(" inside\n"), std::string::npos) << inside.out;
  auto outside = runTool("cityctl", "locate " + town() + " --zone 37 54.9000,40.8600");
  EXPECT_EQ(outside.status, 1);
  EXPECT_NE(outside.out.find(" outside\n"), std::string::npos) << outside.out;
  for (const char* bad : {"--zone '44 +towgs84=0,0,0' 55,82", "--zone 61 55,82", "55", "95,40"})
    EXPECT_EQ(runTool("cityctl", "locate " + town() + " " + bad).status, 2) << bad;
}

TEST_F(LocationTools, AWalkIsReplayedAndTheMapFollowsIt) {
  const std::string gpx = dir_->file("walk.gpx");
  auto made = runTool("citygen", "track " + town() + " " + shellQuote(gpx));
  ASSERT_EQ(made.status, 0) << made.out;
  auto text = platform::readFile(gpx);
  ASSERT_TRUE(text);
  std::string why;
  auto fixes = platform::ParseGpxTrack(*text, &why);
  ASSERT_TRUE(fixes) << why;
  ASSERT_GT(fixes->size(), 60u);
  // A walk: a second apart, about 1.4 m each.
  for (size_t i = 1; i < fixes->size(); ++i) {
    ASSERT_EQ((*fixes)[i].timestamp - (*fixes)[i - 1].timestamp, 1);
    ASSERT_LT((*fixes)[i].speed, 1.5);
  }
  // 30 s in, the mark stands on the 31st point, and the map is centred on it.
  const platform::Location& p = (*fixes)[30];
  char latlon[64];
  std::snprintf(latlon, sizeof latlon, "%.8f,%.8f", p.latitude, p.longitude);
  auto where = runTool("cityctl", "locate " + town() + " --zone 37 --zoom 8 " + latlon);
  ASSERT_EQ(where.status, 0) << where.out;
  float lx = 0, ly = 0;
  ASSERT_EQ(std::sscanf(where.out.substr(where.out.find("level 8 ")).c_str(), "level 8 %f %f", &lx, &ly), 2) << where.out;

  auto shot = runTool("cityctl", "mapshot " + town() + " --zoom 8 --location gpx:" + shellQuote(gpx) +
                                     " --after 30 --zone 37 --out " + shellQuote(dir_->file("follow.png")));
  ASSERT_EQ(shot.status, 0) << shot.out;
  float gx = 0, gy = 0, cx = 0, cy = 0;
  ASSERT_EQ(std::sscanf(shot.out.c_str(), "gps: %f %f", &gx, &gy), 2) << shot.out;
  EXPECT_NEAR(gx, lx, 1.5);
  EXPECT_NEAR(gy, ly, 1.5);
  ASSERT_EQ(std::sscanf(shot.out.substr(shot.out.find("centre ")).c_str(), "centre %f %f", &cx, &cy), 2);
  EXPECT_NEAR(cx, gx, 0.5);
  EXPECT_NEAR(cy, gy, 0.5);
  // The mark: blue in the middle of the picture.
  auto png = platform::Image::load(dir_->file("follow.png"));
  ASSERT_TRUE(png);
  const uint8_t* px = png->pixel(160, 240);
  EXPECT_LT(px[0], 80);
  EXPECT_GT(px[2], 180);

  // A fixed point outside the town shows no mark.
  auto away = runTool("cityctl", "mapshot " + town() + " --gps 10,10 --zone 37 --out " + shellQuote(dir_->file("away.png")));
  ASSERT_EQ(away.status, 0) << away.out;
  EXPECT_EQ(away.out.rfind("gps: no position in the city\n", 0), 0u) << away.out;
}

TEST_F(LocationTools, ALiveDaemonIsPlayedInRealTime) {
  // A device standing in the town, reported by a real gpsd every 0.1 s for a minute.
  const char* latlon = "54.948634,40.854904";
  std::vector<testsupport::TrackPoint> pts;
  for (int i = 0; i < 600; ++i) pts.push_back({54.948634, 40.854904, i, 0});
  const std::string log = dir_->file("still.nmea");
  ASSERT_TRUE(platform::writeFileAtomic(log, testsupport::nmeaTrack(pts)));
  const int port = testsupport::closedLoopbackPort();
  ASSERT_NE(port, 0);
  testsupport::FakeGpsd gpsd(log, port);
  ASSERT_TRUE(gpsd.started());
  ASSERT_TRUE(gpsd.listening(30)) << "gpsd did not come up";

  auto where = runTool("cityctl", "locate " + town() + " --zone 37 --zoom 8 " + latlon);
  ASSERT_EQ(where.status, 0) << where.out;
  float lx = 0, ly = 0;
  ASSERT_EQ(std::sscanf(where.out.substr(where.out.find("level 8 ")).c_str(), "level 8 %f %f", &lx, &ly), 2) << where.out;
  // The daemon wants a dozen sentences before it reports: a few seconds of its time, not of a
  // virtual clock that would be over at once.
  auto shot = runTool("cityctl", "mapshot " + town() + " --zoom 8 --location gpsd:127.0.0.1:" + std::to_string(port) +
                                     " --after 8 --zone 37 --out " + shellQuote(dir_->file("live.png")));
  ASSERT_EQ(shot.status, 0) << shot.out;
  float gx = 0, gy = 0;
  ASSERT_EQ(std::sscanf(shot.out.c_str(), "gps: %f %f", &gx, &gy), 2) << shot.out;
  EXPECT_NEAR(gx, lx, 1.5);
  EXPECT_NEAR(gy, ly, 1.5);
}

TEST_F(LocationTools, TheAddressSearchListsItsItems) {
  auto found = runTool("cityctl", "address " + town() + " " + shellQuote("ленина"));
  ASSERT_EQ(found.status, 0) << found.out;
  EXPECT_EQ(found.out.rfind("street\tулица Ленина\tidnum ", 0), 0u) << found.out;
  EXPECT_NE(found.out.find("\nhouse\tулица Ленина, 12\tidnum "), std::string::npos) << found.out;
  for (const char* text : {"Пушкинская", "ленина' OR '1'='1"}) {
    auto none = runTool("cityctl", "address " + town() + " " + shellQuote(text), testsupport::StdErr::Merge);
    EXPECT_EQ(none.status, 1) << text;
    EXPECT_EQ(none.out, "Ничего не найдено.\n") << text;
  }
}

TEST_F(LocationTools, ACameraPictureComesFromTheDevserver) {
  testsupport::DevServerProcess server(dir_->path(), dir_->file("devserver.log"), {}, 50);
  ASSERT_FALSE(server.url().empty());
  auto got = runTool("cityctl", "camera " + town() + " 3 --map-server " + server.url() + " --out " +
                                    shellQuote(dir_->file("cam.png")));
  ASSERT_EQ(got.status, 0) << got.out;
  auto png = platform::Image::load(dir_->file("cam.png"));
  ASSERT_TRUE(png);
  EXPECT_EQ(png->width, 320);
  EXPECT_EQ(png->height, 240);
  // Nobody at the address: the application's alert, exit 1.
  auto failed = runTool("cityctl", "camera " + town() + " 3 --map-server http://127.0.0.1:1 --out " +
                                       shellQuote(dir_->file("none.png")), testsupport::StdErr::Capture);
  EXPECT_EQ(failed.status, 1);
  const std::string alert = "camera 3: Ошибка соединения. Попробуйте позднее\n";
  ASSERT_GE(failed.err.size(), alert.size()) << failed.err;
  EXPECT_EQ(failed.err.substr(failed.err.size() - alert.size()), alert);
  EXPECT_FALSE(platform::fileExists(dir_->file("none.png")));
  EXPECT_EQ(runTool("cityctl", "camera " + town() + " 999 --map-server " + server.url() + " --out " +
                                   shellQuote(dir_->file("none.png")))
                .status,
            2);
}

}  // namespace
