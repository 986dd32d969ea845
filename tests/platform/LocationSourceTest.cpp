// Location sources: recorded tracks (NMEA, GPX) and a fixed point agree on positions, tracks play
// with their own timing on the run loop's clock, and what cannot be used is refused with a reason.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/base/Files.h"
#include "platform/location/LocationManager.h"
#include "platform/location/LocationSources.h"
#include "platform/location/TrackReaders.h"
#include "platform/runloop/RunLoop.h"
#include "support/Nmea.h"

namespace {

using platform::Location;
using testsupport::TrackPoint;

// Delegate that logs, in arrival order, each fix, the timestamp of the previous fix it was handed
// (-1 when none), the run-loop time of delivery and every failure message.
class Recorder : public platform::LocationManagerDelegate {
 public:
  void locationManagerDidUpdateToLocation(const Location& fix, const Location* old) override {
    fixes.push_back(fix);
    olds.push_back(old ? old->timestamp : -1);
    times.push_back(platform::RunLoop::main().now());
  }
  void locationManagerDidFailWithError(const platform::LocationError& e) override { failures.push_back(e.message); }
  std::vector<Location> fixes;
  std::vector<double> olds, times;
  std::vector<std::string> failures;
};

class LocationSourceTest : public ::testing::Test {
 protected:
  // Each test starts from an empty main loop on the virtual clock, so playback times can be
  // compared exactly.
  void SetUp() override {
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(true);
  }
  void TearDown() override {
    // Clearing the global source before resetting keeps one test's source from feeding the next
    // test.
    platform::setLocationSource(nullptr);
    platform::RunLoop::main().reset();
    platform::RunLoop::main().setVirtualClock(false);
  }
  // Writes text to a file in the temp directory and returns its path, for building specs such as
  // nmea:PATH.
  std::string file(const std::string& name, const std::string& text) {
    platform::writeFileAtomic(dir.file(name), text);
    return dir.file(name);
  }
  platform::TempDir dir;
};

// Playback delivers these points at 0, 5, 10 and 70 s. The last field is read as knots by the NMEA
// path. The long gap before the final point leaves room to stop and resume listening.
const std::vector<TrackPoint> kTrack = {
    {55.123456, 40.654321, 0, 0}, {55.123500, 40.654400, 5, 3.5}, {55.123600, 40.654500, 10, 4}, {55.124, 40.655, 70, 2}};

TEST_F(LocationSourceTest, NmeaGpxAndAFixedPointGiveTheSamePositions) {
  std::string why;
  auto nmea = platform::ParseNmeaTrack(testsupport::nmeaTrack(kTrack), &why);
  ASSERT_TRUE(nmea) << why;
  auto gpx = platform::ParseGpxTrack(testsupport::gpxTrack(kTrack), &why);
  ASSERT_TRUE(gpx) << why;
  ASSERT_EQ(nmea->size(), kTrack.size());
  ASSERT_EQ(gpx->size(), kTrack.size());
  for (size_t i = 0; i < kTrack.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR((*nmea)[i].latitude, kTrack[i].lat, 1e-8);
    EXPECT_NEAR((*nmea)[i].longitude, kTrack[i].lon, 1e-8);
    EXPECT_NEAR((*gpx)[i].latitude, kTrack[i].lat, 1e-8);
    EXPECT_NEAR((*gpx)[i].longitude, kTrack[i].lon, 1e-8);
    // Both readers must derive identical absolute timestamps from the same track.
    EXPECT_EQ((*nmea)[i].timestamp, (*gpx)[i].timestamp);
    EXPECT_EQ((*nmea)[i].horizontalAccuracy, 5);  // HDOP 1.0
    EXPECT_EQ((*gpx)[i].horizontalAccuracy, 5);
  }
  EXPECT_EQ((*nmea)[0].timestamp, 1797069600);  // 2026-12-12 10:00:00 UTC
  // RMC speed is in knots, so 3.5 kn becomes 3.5 × 1852 / 3600 ≈ 1.80 m/s.
  EXPECT_NEAR((*nmea)[1].speed, 3.5 * 1852 / 3600, 1e-9);
  // GPX without speeds: from the distance to the point before.
  EXPECT_NEAR((*gpx)[1].speed,
              platform::GreatCircleMetres(kTrack[0].lat, kTrack[0].lon, kTrack[1].lat, kTrack[1].lon) / 5, 1e-9);

  // The same first point through each source, as the manager delivers it.
  for (const std::string& spec : {"nmea:" + file("t.nmea", testsupport::nmeaTrack(kTrack)),
                                  "gpx:" + file("t.gpx", testsupport::gpxTrack(kTrack)),
                                  std::string("fixed:55.123456,40.654321")}) {
    SCOPED_TRACE(spec);
    // Each spec is prefix:argument; the fixed point has no track timing, yet must yield the same
    // first position.
    auto source = platform::MakeLocationSource(spec, &why);
    ASSERT_TRUE(source) << why;
    platform::setLocationSource(source);
    Recorder r;
    platform::LocationManager m;
    m.delegate = &r;
    m.startUpdatingLocation();
    // A short step suffices because the first fix arrives on the next loop pass, not inside
    // startUpdatingLocation.
    platform::RunLoop::main().advance(0.01);
    ASSERT_EQ(r.fixes.size(), 1u);
    EXPECT_NEAR(r.fixes[0].latitude, 55.123456, 1e-8);
    EXPECT_NEAR(r.fixes[0].longitude, 40.654321, 1e-8);
    EXPECT_GE(r.fixes[0].horizontalAccuracy, 0);
  }
}

TEST_F(LocationSourceTest, ATrackPlaysWithItsOwnTimingAndListeningAgainHearsThePresent) {
  std::string why;
  auto source = platform::MakeLocationSource("nmea:" + file("t.nmea", testsupport::nmeaTrack(kTrack)), &why);
  ASSERT_TRUE(source) << why;
  platform::setLocationSource(source);
  auto& loop = platform::RunLoop::main();
  Recorder r;
  platform::LocationManager m;
  m.delegate = &r;
  m.startUpdatingLocation();
  // Six seconds covers the fixes at 0 and 5 s but not the one at 10 s.
  loop.advance(6);
  ASSERT_EQ(r.fixes.size(), 2u);
  EXPECT_NEAR(r.times[0], 0, 1e-9);
  EXPECT_NEAR(r.times[1], 5, 1e-9);
  // The second delivery passes the first fix as the old location.
  EXPECT_EQ(r.olds[1], r.fixes[0].timestamp);
  // Not listening from 6 s to 12 s: the fix of 10 s comes at once on listening again, then 70 s.
  m.stopUpdatingLocation();
  // The clock moves to 12 s, past the 10 s point, while nothing listens.
  loop.advance(6);
  EXPECT_EQ(r.fixes.size(), 2u);
  m.startUpdatingLocation();
  loop.advance(0.01);
  ASSERT_EQ(r.fixes.size(), 3u);
  EXPECT_NEAR(r.fixes[2].latitude, kTrack[2].lat, 1e-8);
  // From 12 s on only the 70 s point remains, and it arrives at that clock time.
  loop.advance(100);
  ASSERT_EQ(r.fixes.size(), 4u);
  EXPECT_NEAR(r.times[3], 70, 1e-9);
  EXPECT_TRUE(r.failures.empty());
}

TEST_F(LocationSourceTest, WhatCannotBeUsedIsRefusedWithItsReason) {
  // A good sentence whose checksums are all wrong.
  std::string badSum = testsupport::nmeaTrack({kTrack[0]});
  // Sets the second hex digit after each '*' to '1' if it was '0' and to '0' otherwise, so every
  // checksum mismatches.
  for (size_t at = badSum.find('*'); at != std::string::npos; at = badSum.find('*', at + 1))
    badSum[at + 2] = badSum[at + 2] == '0' ? '1' : '0';
  struct Row {
    std::string spec;
    std::string reason;  // a part of the message
  } rows[] = {
      {"nmea:" + dir.file("missing.nmea"), "cannot be read"},
      {"nmea:" + file("void.nmea", "$GPRMC,100000.00,V,,,,,,,121226,,,N*00\r\nhello\n"), "no valid RMC fix"},
      {"nmea:" + file("sum.nmea", badSum), "no valid RMC fix"},
      {"gpx:" + file("bad.gpx", "<gpx><trk><trkpt lat=\"55\""), "not a readable XML file"},
      {"gpx:" + file("other.gpx", "<kml/>"), "not a GPX file"},
      {"gpx:" + file("empty.gpx", "<gpx><trk><trkseg><trkpt lat=\"95\" lon=\"40\"/></trkseg></trk></gpx>"),
       "no point with a usable lat and lon"},
      {"gpx:" + dir.path(), "cannot be read"},
      {"nmea:", "a file is needed"},
      {"fixed:91,40", "expected fixed:LAT,LON"},
      {"fixed:55;40", "expected fixed:LAT,LON"},
      {"fixed:nan,40", "expected fixed:LAT,LON"},
      {"gpsd:localhost", "expected gpsd or gpsd:HOST:PORT"},
      {"gpsd:localhost:0", "expected gpsd or gpsd:HOST:PORT"},
      {"gps", "unknown location source"},
  };
  // Each spec must be refused, and only a part of its reason is matched against the message.
  for (const Row& r : rows) {
    std::string why;
    EXPECT_FALSE(platform::MakeLocationSource(r.spec, &why)) << r.spec;
    EXPECT_NE(why.find(r.reason), std::string::npos) << r.spec << ": " << why;
  }
  std::string why;
  auto gpsd = platform::MakeLocationSource("gpsd", &why);
  ASSERT_TRUE(gpsd);
  // A bare gpsd spec uses localhost and port 2947.
  EXPECT_EQ(gpsd->describe(), "gpsd localhost:2947");
  EXPECT_EQ(platform::MakeLocationSource("gpsd:127.0.0.1:12345", &why)->describe(), "gpsd 127.0.0.1:12345");
}

// With no source set, starting reports its failure on a later loop pass.
TEST_F(LocationSourceTest, WithoutASourceStartingFailsLater) {
  Recorder r;
  platform::LocationManager m;
  m.delegate = &r;
  m.startUpdatingLocation();
  EXPECT_TRUE(r.failures.empty());  // never from inside the call
  platform::RunLoop::main().advance(0.01);
  EXPECT_EQ(r.failures.size(), 1u);
  // A manager that stopped (or went) hears nothing more.
  m.startUpdatingLocation();
  m.stopUpdatingLocation();
  platform::RunLoop::main().advance(0.01);
  EXPECT_EQ(r.failures.size(), 1u);
}

}  // namespace
