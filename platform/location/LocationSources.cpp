/*
 * Turns a host's source text into a LocationSource: the text before the first colon picks the kind
 * and the rest is its argument. Track files are size-checked, read and parsed here, so a bad file
 * is refused now and not during playback; every refusal returns null with the reason.
 */
#include "platform/location/LocationSources.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/base/Files.h"
#include "platform/location/FixedSource.h"
#include "platform/location/GpsdSource.h"
#include "platform/location/TrackReaders.h"
#include "platform/location/TrackSource.h"

namespace platform {

namespace {

// The whole text must parse to a finite number: empty, '12a', 'inf' and 'nan' are refused.
bool finiteNumber(const std::string& t, double* out) {
  char* end = nullptr;
  *out = std::strtod(t.c_str(), &end);
  return !t.empty() && *end == '\0' && std::isfinite(*out);
}

// Tracks are small; a file beyond this is not one.
constexpr size_t kMaxTrackBytes = 64u << 20;

}  // namespace

std::shared_ptr<LocationSource> MakeLocationSource(const std::string& spec, std::string* error) {
  std::string dummy;
  // With no error pointer the reasons go to a local string, so each refusal can assign without
  // checking.
  std::string& err = error ? *error : dummy;
  const size_t colon = spec.find(':');
  const std::string kind = spec.substr(0, colon);
  const std::string rest = colon == std::string::npos ? std::string() : spec.substr(colon + 1);
  if (kind == "gpsd") {
    if (colon == std::string::npos) return std::make_shared<GpsdSource>("localhost", "2947");
    // The port follows the last colon, so 'gpsd:a:b:2947' gives host 'a:b' and port '2947'; a
    // colon at position 0 would leave the host empty.
    const size_t last = rest.rfind(':');
    double port = 0;
    // The port must be a whole number from 1 to 65535: '0', '70000' and '2947.5' fail.
    if (last == std::string::npos || last == 0 || !finiteNumber(rest.substr(last + 1), &port) || port < 1 ||
        port > 65535 || port != std::floor(port)) {
      err = "gpsd: expected gpsd or gpsd:HOST:PORT, not " + spec;
      return nullptr;
    }
    return std::make_shared<GpsdSource>(rest.substr(0, last), rest.substr(last + 1));
  }
  if (kind == "fixed") {
    const size_t comma = rest.find(',');
    double lat = 0, lon = 0;
    if (comma == std::string::npos || !finiteNumber(rest.substr(0, comma), &lat) ||
        !finiteNumber(rest.substr(comma + 1), &lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180) {
      err = "fixed: expected fixed:LAT,LON in degrees, not " + spec;
      return nullptr;
    }
    return std::make_shared<FixedSource>(lat, lon);
  }
  if (kind == "nmea" || kind == "gpx") {
    if (rest.empty()) {
      err = kind + ": a file is needed (" + kind + ":FILE)";
      return nullptr;
    }
    // The size is checked before reading, so an oversized file is never loaded whole.
    const int64_t size = fileSize(rest);
    if (size > static_cast<int64_t>(kMaxTrackBytes)) {
      err = rest + ": too large for a track";
      return nullptr;
    }
    int code = 0;
    auto text = readFile(rest, &code);
    if (!text) {
      err = rest + ": cannot be read (" + std::strerror(code) + ")";
      return nullptr;
    }
    std::string why;
    auto fixes = kind == "nmea" ? ParseNmeaTrack(*text, &why) : ParseGpxTrack(*text, &why);
    if (!fixes) {
      err = rest + ": " + why;
      return nullptr;
    }
    return std::make_shared<TrackSource>(std::move(*fixes), rest);
  }
  err = "unknown location source " + spec + " (gpsd[:HOST:PORT], nmea:FILE, gpx:FILE or fixed:LAT,LON)";
  return nullptr;
}

}  // namespace platform
