/*
 * Plays recorded fixes on the run loop. The constructor turns time stamps into offsets from the
 * first fix; start picks the fixes already due since the first start, posts the latest of them,
 * and scheduleNext chains one timer per remaining fix. Each start makes a new live_ token and stop
 * drops it.
 */
#include "platform/location/TrackSource.h"

#include <algorithm>

namespace platform {

TrackSource::TrackSource(std::vector<Location> fixes, std::string name) : fixes_(std::move(fixes)), name_(std::move(name)) {
  double at = 0;
  for (size_t i = 0; i < fixes_.size(); ++i) {
    // Offsets never decrease: stamps 0, 10, 5 and 20 give 0, 10, 10 and 20, so an early stamp
    // plays right after the one before.
    at = std::max(at, fixes_[i].timestamp - fixes_.front().timestamp);
    offsets_.push_back(at);
  }
}

TrackSource::~TrackSource() { stop(); }

void TrackSource::start(LocationSink sink) {
  stop();
  sink_ = std::move(sink);
  RunLoop& loop = RunLoop::main();
  if (origin_ < 0) origin_ = loop.now();
  // The present: the last fix already due, then the ones after it.
  const double elapsed = loop.now() - origin_;
  size_t due = 0;
  while (due < offsets_.size() && offsets_[due] <= elapsed) ++due;
  live_ = std::make_shared<char>();
  if (due > 0) {
    next_ = due;
    loop.post([this, live = std::weak_ptr<char>(live_), i = due - 1] {
      if (live.expired()) return;
      deliver(i);
      if (!live.expired()) scheduleNext();  // the listener may have stopped us
    });
  } else {
    next_ = 0;
    scheduleNext();
  }
}

void TrackSource::stop() {
  live_.reset();
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void TrackSource::deliver(size_t i) {
  if (sink_.onFix) sink_.onFix(fixes_[i]);
}

void TrackSource::scheduleNext() {
  if (next_ >= fixes_.size()) return;
  RunLoop& loop = RunLoop::main();
  const double wait = std::max(0.0, origin_ + offsets_[next_] - loop.now());
  timer_ = loop.scheduleTimer(wait, false, [this, live = std::weak_ptr<char>(live_)] {
    if (live.expired()) return;
    deliver(next_++);
    if (!live.expired()) scheduleNext();
  });
}

}  // namespace platform
