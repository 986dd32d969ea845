#pragma once
// Where the device is: fixes from a location source delivered to a delegate on the run loop. The
// host picks the source once (setLocationSource); without one, asking for updates fails.
//
// A source is the receiver itself: it goes on moving while nobody listens, and a manager that starts
// listening again hears the present, not the past.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct Location {
  double latitude = 0, longitude = 0;  // degrees, WGS84
  double horizontalAccuracy = -1;      // metres; negative: the fix is not valid
  double speed = -1;                   // metres per second; negative: not known
  double timestamp = 0;                // seconds (UTC for recorded and live fixes)
};

struct LocationError {
  std::string message;
};

// What a source hands out while it is started. Calls arrive on the run loop, never from inside
// start() or stop().
struct LocationSink {
  std::function<void(const Location&)> onFix;
  std::function<void(const LocationError&)> onFailure;
};

class LocationSource {
 public:
  virtual ~LocationSource() = default;
  // Starts delivering to `sink` until stop(); a second start replaces the sink.
  virtual void start(LocationSink sink) = 0;
  virtual void stop() = 0;
  // What it is, for the log ("gpsd localhost:2947", "track route.gpx").
  virtual std::string describe() const = 0;
  // True when the fixes come as the world's time passes (a daemon), whatever the run loop's clock;
  // a recorded track or a fixed point plays on the loop's clock.
  virtual bool live() const { return false; }
};

// The process's source; null for none.
void setLocationSource(std::shared_ptr<LocationSource> source);
std::shared_ptr<LocationSource> locationSource();

class LocationManagerDelegate {
 public:
  virtual ~LocationManagerDelegate() = default;
  // `oldLocation`: the fix delivered before this one, none for the first.
  virtual void locationManagerDidUpdateToLocation(const Location& newLocation, const Location* oldLocation) = 0;
  virtual void locationManagerDidFailWithError(const LocationError& error) = 0;
};

class LocationManager {
 public:
  LocationManager() = default;
  ~LocationManager();
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;

  LocationManagerDelegate* delegate = nullptr;

  // With no source the delegate hears of a failure (on a later pass of the run loop).
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool updating() const { return updating_; }
  bool hasSource() const { return locationSource() != nullptr; }
  // The last fix delivered.
  const std::optional<Location>& location() const { return last_; }

 private:
  bool updating_ = false;
  std::optional<Location> last_;
  std::shared_ptr<LocationSource> source_;
  // Cleared when this manager stops or goes, so that a late callback finds nobody.
  std::shared_ptr<LocationManager*> alive_;
};

}  // namespace platform
