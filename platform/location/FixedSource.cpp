/*
 * Answers each start with one fix at the set place, with accuracy 5 and speed 0, delivered on a
 * later pass of the main run loop rather than inside start.
 */
#include "platform/location/FixedSource.h"

#include <cstdio>

#include "platform/runloop/RunLoop.h"

namespace platform {

FixedSource::~FixedSource() { stop(); }

void FixedSource::start(LocationSink sink) {
  stop();
  Location fix;
  fix.latitude = latitude_;
  fix.longitude = longitude_;
  fix.horizontalAccuracy = 5;
  fix.speed = 0;
  fix.timestamp = RunLoop::main().now();
  // A new token for each start. The posted task holds only a weak reference, so stop, a later
  // start or destruction, each of which drops the token, turns a pending delivery into nothing.
  live_ = std::make_shared<char>();
  RunLoop::main().post([live = std::weak_ptr<char>(live_), fix, onFix = std::move(sink.onFix)] {
    if (!live.expired() && onFix) onFix(fix);
  });
}

void FixedSource::stop() { live_.reset(); }

std::string FixedSource::describe() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "fixed %.6f,%.6f", latitude_, longitude_);
  return buf;
}

}  // namespace platform
