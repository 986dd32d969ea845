#pragma once
// The device's wall clock and time zone. Tests put in a fixed instant and zone so that dates which
// depend on "today" or on the device's zone come out the same on every machine.

#include <functional>
#include <string>

namespace platform {

class DeviceClock {
 public:
  // Seconds since 1970 (UTC), with the fraction.
  static double now();
  // The device's zone as an IANA name ("Europe/Moscow"); the host's zone unless set.
  static std::string timeZone();
  // Seconds to add to UTC to get the zone's wall time at `utcSeconds`.
  static int offsetAt(const std::string& zone, double utcSeconds);
  // Seconds to subtract from the zone's wall time `localSeconds` (read as if it were UTC) to get UTC.
  static int offsetForLocal(const std::string& zone, double localSeconds);

  // An empty function or zone restores the real one.
  static void set(std::function<double()> now, std::string zone);
  static void reset() { set({}, {}); }
};

// Sets a fixed clock for the lifetime of the object.
class ScopedDeviceClock {
 public:
  ScopedDeviceClock(double now, std::string zone) { DeviceClock::set([now] { return now; }, std::move(zone)); }
  ~ScopedDeviceClock() { DeviceClock::reset(); }
  ScopedDeviceClock(const ScopedDeviceClock&) = delete;
  ScopedDeviceClock& operator=(const ScopedDeviceClock&) = delete;
};

}  // namespace platform
