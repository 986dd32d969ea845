// The GPS position on the map: fixes projected into the city's UTM zone, dropped when they cannot
// be used, extrapolated between fixes on the virtual clock, followed on request; the GPS button.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "InteractionFixture.h"
#include "RecordingScreens.h"
#include "map/UtmProjection.h"
#include "platform/base/Log.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSources.h"
#include "platform/ui/Alert.h"
#include "support/Loopback.h"
#include "support/FakeGpsd.h"
#include "support/Nmea.h"


namespace mapview {
namespace {

// Levels 6 to 8 (ZoomValue 4, 2, 1) of a city 2000 m square whose south-west corner is UTM
// (618000, 6090000) in zone 37: at level 8 a level unit is a metre.
constexpr double kWest = 618000, kSouth = 6090000;

void writeUtmCity(const std::string& path) {
  auto db = citykit::createCityDatabase(path);
  ASSERT_TRUE(db);
  addLevels(*db, {{float(kWest / 4), float(kSouth / 4), 500, 500, 6, 4},
                  {float(kWest / 2), float(kSouth / 2), 1000, 1000, 7, 2},
                  {float(kWest), float(kSouth), 2000, 2000, 8, 1}});
}

// A receiver the test moves by hand.
class ManualSource : public platform::LocationSource {
 public:
  void start(platform::LocationSink s) override {
    sink = std::move(s);
    ++starts;
  }
  void stop() override { sink = {}; }
  std::string describe() const override { return "manual"; }
  void push(const platform::Location& fix) {
    if (sink.onFix) sink.onFix(fix);
  }
  platform::LocationSink sink;
  int starts = 0;
};

class LocationTest : public InteractionTest {
 protected:
  Writer writer() const override { return writeUtmCity; }
  void SetUp() override {
    source = std::make_shared<ManualSource>();
    platform::setLocationSource(source);
    platform::AlertView::resetAll();
    InteractionTest::SetUp();
    gMapController->UpdateGpsZone("37");
    map->SetCity(city, db.get(), 8, 1000, 1000);
    utm = UtmProjection::FromZone("37");
  }
  void TearDown() override {
    InteractionTest::TearDown();
    platform::setLocationSource(nullptr);
    platform::AlertView::resetAll();
  }

  // A fix at (dx, dy) metres east and north of the city's middle.
  platform::Location fix(double t, double dx, double dy, double speed = 0, double accuracy = 5) const {
    platform::Location l;
    EXPECT_TRUE(utm->Inverse(kWest + 1000 + dx, kSouth + 1000 + dy, &l.latitude, &l.longitude));
    l.timestamp = t;
    l.speed = speed;
    l.horizontalAccuracy = accuracy;
    return l;
  }
  // Where that fix shows, in map units from the north-west corner.
  static platform::Point shown(double dx, double dy) { return {float(1000 + dx), float(1000 - dy)}; }

  std::shared_ptr<ManualSource> source;
  std::unique_ptr<UtmProjection> utm;
};

TEST_F(LocationTest, FixesAreDroppedProjectedAndExtrapolated) {
  struct Row {
    const char* what;
    platform::Location fix;
    std::optional<platform::Point> at;  // where the mark is afterwards; none: no mark yet
    bool timer;                         // the extrapolation runs
    double after = 0;                   // seconds of the clock then passing
    float movedX = 0;                   // how far the mark went east meanwhile
  } rows[] = {
      {"invalid accuracy", fix(100, 0, 0, 0, -1), std::nullopt, false},
      {"first fix", fix(100, 0, 0), shown(0, 0), false},
      // Dropped for the map, but the next fix's velocity counts from it (it is the one before).
      {"the same time stamp again", fix(100, 50, 0), shown(0, 0), false},
      {"5 s later, moving", fix(105, 60, 0, 2), shown(60, 0), true, 0.5, 1.0f},
      {"61 s later", fix(166, 70, 0, 2), shown(70, 0), false, 0.5, 0.0f},
      {"standing still", fix(170, 80, 0, 0), shown(80, 0), false},
      {"outside the city", fix(175, 5000, 0, 0), shown(80, 0), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    source->push(r.fix);
    if (r.at) {
      EXPECT_NEAR(map->GpsLocation.x, r.at->x, 0.01);
      EXPECT_NEAR(map->GpsLocation.y, r.at->y, 0.01);
    } else {
      EXPECT_EQ(map->GpsLocation.x, 0);
    }
    const bool running = gMapController->GpsNSTimer && gMapController->GpsNSTimer->isValid();
    EXPECT_EQ(running, r.timer);
    const float x = map->GpsLocation.x;
    if (r.after > 0) platform::RunLoop::main().advance(r.after);
    EXPECT_NEAR(map->GpsLocation.x - x, r.movedX, 0.01);
  }
}

TEST_F(LocationTest, TimeStampsThatDoNotMoveForwardKeepTheVelocity) {
  source->push(fix(100, 0, 0));
  source->push(fix(104, 20, 0, 1));
  ASSERT_NEAR(gMapController->velX, 20, 0.01);
  // Out of order: the position is taken, the velocity stays as it was.
  source->push(fix(90, 40, 0, 1));
  EXPECT_NEAR(map->GpsLocation.x, 1040, 0.01);
  EXPECT_NEAR(gMapController->velX, 20, 0.01);
  EXPECT_NEAR(gMapController->SecondsSinceLast, 4, 1e-6);
  // A zone change forgets the position; the same time stamp again is then taken, without a velocity.
  gMapController->UpdateGpsZone("37");
  EXPECT_EQ(map->GpsLocation.x, 0);
  source->push(fix(90, 60, 0, 1));
  EXPECT_NEAR(map->GpsLocation.x, 1060, 0.01);
  EXPECT_TRUE(std::isfinite(gMapController->velX));
  EXPECT_NEAR(gMapController->velX, 20, 0.01);
  platform::RunLoop::main().advance(0.5);
  EXPECT_TRUE(std::isfinite(map->GpsLocation.x));
}

TEST_F(LocationTest, FollowingCentresTheMapUntilAPan) {
  gMapController->GpsState = 1;
  source->push(fix(100, 100, 200));
  const float v = map->CurrentZoomValueForLayer;
  EXPECT_NEAR(map->pos.x / v + 160, 1100, 0.01);
  EXPECT_NEAR(map->pos.y / v + 240, 800, 0.01);
  // The extrapolation steps centre it too.
  source->push(fix(102, 110, 200, 5));
  platform::RunLoop::main().advance(0.2);
  EXPECT_NEAR(map->pos.x + 160, map->GpsLocation.x, 0.01);
  EXPECT_GT(map->GpsLocation.x, 1110.5f);

  auto e = event({{100, 100}});
  map->touchesBegan(e.allTouches, e);
  auto m = event({{90, 100}}, {{100, 100}});
  map->touchesMoved(m.allTouches, m);
  map->touchesEnded(m.allTouches, m);
  EXPECT_EQ(gMapController->GpsState, 0);
  const platform::Point at = map->pos;
  source->push(fix(110, 300, 200));
  EXPECT_NEAR(map->GpsLocation.x, 1300, 0.01);
  EXPECT_EQ(map->pos.x, at.x);
}

TEST_F(LocationTest, TheGpsButtonFollowsAndShowsItsState) {
  RecordingScreens screens;
  // Before any fix: following starts, the map stays.
  const platform::Point at = map->pos;
  gMapController->ChangeGpsState();
  EXPECT_EQ(gMapController->GpsState, 1);
  EXPECT_EQ(map->pos.x, at.x);
  EXPECT_EQ(screens.with("SetGpsButtonImage"), std::vector<std::string>{"SetGpsButtonImage GpsPressed.png"});
  EXPECT_EQ(screens.with("HideMapInfo").size(), 1u);  // following hides the shown address
  gMapController->ChangeGpsState();
  EXPECT_EQ(screens.calls.back(), "SetGpsButtonImage Gps.png");

  // With a position: level 8, centred on it.
  source->push(fix(100, -300, 400));
  map->SetCity(city, db.get(), 6, 100, 100);
  gMapController->ChangeGpsState();
  EXPECT_EQ(map->zoom, 8);
  EXPECT_NEAR(map->pos.x + 160, 700, 0.01);
  EXPECT_NEAR(map->pos.y + 240, 600, 0.01);

  gMapController->SetGpsState(7);
  EXPECT_EQ(gMapController->GpsState, 0);
  gDeviceType = kDeviceTablet;
  gMapController->SetGpsState(1);
  EXPECT_EQ(screens.calls.back(), "SetGpsButtonImage GpsPressedHD.png");
  gMapController->SetGpsState(0);
  EXPECT_EQ(screens.calls.back(), "SetGpsButtonImage gpsHD.png");
  // Every refresh asks the source again.
  EXPECT_GE(source->starts, 6);
}

TEST_F(LocationTest, WithoutASourceTheButtonGetsTheFailureAlert) {
  platform::setLocationSource(nullptr);
  gMapController->UpdateGpsZone("37");  // no source: nothing is asked, nothing fails
  platform::RunLoop::main().advance(0.1);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  gMapController->SetGpsState(0);  // nor does switching following off, as a pan does
  platform::RunLoop::main().advance(0.1);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());

  gMapController->ChangeGpsState();
  platform::RunLoop::main().advance(0.1);
  auto alerts = platform::AlertView::visibleAlerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0]->title(), "VelKor");
  EXPECT_EQ(alerts[0]->message(), "К сожалению не удалось определить ваше местоположение");
  EXPECT_EQ(alerts[0]->buttons(), std::vector<std::string>{"OK"});
  EXPECT_EQ(gMapController->GpsState, 0);
  EXPECT_FALSE(gMapController->locationManager.updating());
}

TEST_F(LocationTest, AFailureAfterAPositionIsIgnored) {
  source->push(fix(100, 0, 0));
  source->sink.onFailure({"lost"});
  gMapController->GpsState = 1;
  source->sink.onFailure({"lost"});
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_EQ(gMapController->GpsState, 1);
}

TEST_F(LocationTest, AGpsdDaemonFedARecordedLogMovesTheMark) {
  // 24 fixes a second apart going east at 2 m/s from the city's middle; the daemon needs a dozen
  // of them before it reports.
  std::vector<testsupport::TrackPoint> pts;
  for (int i = 0; i < 24; ++i) {
    const platform::Location l = fix(0, 2.0 * i, 0);
    pts.push_back({l.latitude, l.longitude, i, 2 / 0.514444});
  }
  platform::TempDir dir;
  ASSERT_TRUE(platform::writeFileAtomic(dir.file("walk.nmea"), testsupport::nmeaTrack(pts)));
  const int port = testsupport::closedLoopbackPort();
  ASSERT_NE(port, 0);
  testsupport::FakeGpsd gpsd(dir.file("walk.nmea"), port);
  ASSERT_TRUE(gpsd.started());
  std::string why;
  auto live = platform::MakeLocationSource("gpsd:127.0.0.1:" + std::to_string(port), &why);
  ASSERT_TRUE(live) << why;
  platform::setLocationSource(live);
  auto& loop = platform::RunLoop::main();
  loop.setVirtualClock(false);
  gMapController->UpdateGpsZone("37");  // listens to the daemon from now on

  // The daemon takes a moment to listen, longer on a loaded machine: ask again until the mark shows
  // (at most 40 s).
  float first = 0;
  const bool shown = loop.runUntil(
      [&] {
        if (map->GpsLocation.x != 0) return true;
        if (!gMapController->locationManager.updating() || platform::AlertView::visibleAlerts().size()) {
          platform::AlertView::resetAll();
          gMapController->locationManager.startUpdatingLocation();
        }
        loop.runUntil([] { return false; }, 0.2);
        return false;
      },
      40);
  ASSERT_TRUE(shown) << "no fix from gpsd";
  first = map->GpsLocation.x;
  // The failures while the daemon was starting switched following off; on again.
  gMapController->GpsState = 1;
  EXPECT_NEAR(map->GpsLocation.y, 1000, 0.5);
  EXPECT_GT(first, 1000 - 0.5);
  ASSERT_TRUE(loop.runUntil([&] { return map->GpsLocation.x > first + 1; }, 10)) << "the mark did not move";
  // Following: the map went with it.
  EXPECT_NEAR(map->pos.x + 160, map->GpsLocation.x, 2.5);

  // The daemon goes: a failure for the listener, no crash; with a position the map keeps it.
  gpsd.stop();
  platform::Location last = *gMapController->locationManager.location();
  loop.runUntil([] { return false; }, 0.5);
  EXPECT_TRUE(platform::AlertView::visibleAlerts().empty());
  EXPECT_NE(map->GpsLocation.x, 0);
  EXPECT_EQ(gMapController->locationManager.location()->timestamp >= last.timestamp, true);
}

TEST(UtmZone, OnlyAZoneNumberAndHemisphereMakeAProjection) {
  struct Row {
    const char* zone;
    bool projection;
  } rows[] = {{"44", true},  {"44N", true}, {"44S", true},  {"0", false},   {"61", false},
              {"44 +towgs84=0,0,0", false}, {"", false}, {"+proj=merc", false}, {"044", false}, {"44s", false}};
  for (const Row& r : rows) {
    platform::LogCapture log;
    auto p = UtmProjection::FromZone(r.zone);
    EXPECT_EQ(p != nullptr, r.projection) << r.zone;
    EXPECT_EQ(log.lines().empty(), r.projection) << r.zone;
    if (p) {
      EXPECT_EQ(p->Definition().find("+towgs84"), std::string::npos);
      EXPECT_EQ(p->Definition().find("+south") != std::string::npos, std::string(r.zone) == "44S");
    }
  }
  // PROJ's own figures for zone 44: 55.03 N 82.92 E; the southern zone counts from 10 000 km.
  auto north = UtmProjection::FromZone("44"), south = UtmProjection::FromZone("44S");
  double e = 0, n = 0;
  ASSERT_TRUE(north->Forward(55.03, 82.92, &e, &n));
  EXPECT_NEAR(e, 622720.060, 0.001);
  EXPECT_NEAR(n, 6099815.014, 0.001);
  ASSERT_TRUE(south->Forward(-55.03, 82.92, &e, &n));
  EXPECT_NEAR(e, 622720.060, 0.001);
  EXPECT_NEAR(n, 10000000 - 6099815.014, 0.001);
  double lat = 0, lon = 0;
  ASSERT_TRUE(north->Inverse(622720.060, 6099815.014, &lat, &lon));
  EXPECT_NEAR(lat, 55.03, 1e-8);
  EXPECT_NEAR(lon, 82.92, 1e-8);
  EXPECT_FALSE(north->Forward(NAN, 82.92, &e, &n));
}

}  // namespace
}  // namespace mapview
