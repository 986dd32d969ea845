/*
 * Turns TrackPoint lists into text. nmeaTrack writes a GGA sentence and then an RMC sentence for
 * each point, built from nmeaAngle positions and closed by nmeaSentence's checksum, and gpxTrack
 * writes the same points as GPX track points.
 */
#pragma once
// Recorded tracks written by hand for the tests: NMEA RMC and GGA sentences (with their checksums)
// and the same points as GPX.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace testsupport {

struct TrackPoint {
  double lat, lon;
  int seconds;  // after 2026-12-12 10:00:00 UTC
  double knots;
};

inline std::string nmeaSentence(const std::string& body) {
  unsigned sum = 0;
  // The checksum is the XOR of every byte between '$' and '*': the body "A" gives "$A*41".
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail + "\r\n";
}

inline std::string nmeaAngle(double v, int degreeDigits) {
  const double a = std::fabs(v);
  const int deg = static_cast<int>(a);
  char buf[32];
  // The degrees are padded to degreeDigits, followed by minutes with two integer digits: 55.5 with
  // 2 gives "5530.000000"; the sign is left to the caller's hemisphere letter.
  std::snprintf(buf, sizeof buf, "%0*d%09.6f", degreeDigits, deg, (a - deg) * 60);
  return buf;
}

inline std::string nmeaTrack(const std::vector<TrackPoint>& pts) {
  std::string out;
  for (const TrackPoint& p : pts) {
    char when[32];
    // seconds 3725 gives "110205.00", with hours counted from 10.
    std::snprintf(when, sizeof when, "%02d%02d%02d.00", 10 + p.seconds / 3600, p.seconds / 60 % 60, p.seconds % 60);
    const std::string lat = nmeaAngle(p.lat, 2) + (p.lat < 0 ? ",S" : ",N");
    const std::string lon = nmeaAngle(p.lon, 3) + (p.lon < 0 ? ",W" : ",E");
    char speed[64];
    std::snprintf(speed, sizeof speed, "%.2f", p.knots);
    out += nmeaSentence("GPGGA," + std::string(when) + "," + lat + "," + lon + ",1,08,1.0,150.0,M,14.0,M,,");
    out += nmeaSentence("GPRMC," + std::string(when) + ",A," + lat + "," + lon + "," + speed + ",90.0,121226,,,A");
  }
  return out;
}

inline std::string gpxTrack(const std::vector<TrackPoint>& pts) {
  std::string out =
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
      "<trk><trkseg>\n";
  for (const TrackPoint& p : pts) {
    char buf[256];
    // GPX keeps signed decimal degrees and has no speed.
    std::snprintf(buf, sizeof buf,
                  "<trkpt lat=\"%.9f\" lon=\"%.9f\"><time>2026-12-12T%02d:%02d:%02dZ</time><hdop>1.0</hdop></trkpt>\n",
                  p.lat, p.lon, 10 + p.seconds / 3600, p.seconds / 60 % 60, p.seconds % 60);
    out += buf;
  }
  return out + "</trkseg></trk></gpx>\n";
}

}  // namespace testsupport
