#pragma once
// A recorded track played back as a receiver would give it: the fixes keep the spacing of their
// time stamps on the run loop's clock, counted from the first start. Listening again later gives the
// fix of that moment at once, then the rest as they fall due; after the last fix nothing more comes.

#include <memory>
#include <string>
#include <vector>

#include "platform/location/LocationManager.h"
#include "platform/runloop/RunLoop.h"

namespace platform {

class TrackSource : public LocationSource {
 public:
  // Fixes in the order recorded; a time stamp earlier than the one before plays at once after it.
  TrackSource(std::vector<Location> fixes, std::string name);
  ~TrackSource() override;

  void start(LocationSink sink) override;
  void stop() override;
  std::string describe() const override { return "track " + name_; }

  const std::vector<Location>& fixes() const { return fixes_; }

 private:
  void deliver(size_t i);
  void scheduleNext();

  std::vector<Location> fixes_;
  std::vector<double> offsets_;  // seconds after the first fix at which each plays
  std::string name_;
  double origin_ = -1;  // the run loop's time of the first start
  size_t next_ = 0;
  LocationSink sink_;
  TimerRef timer_;
  std::shared_ptr<char> live_;  // one per start: a task of an earlier start, or of a source gone, does nothing
};

}  // namespace platform
