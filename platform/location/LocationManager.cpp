/*
 * Keeps the process's one source in a function-local static and links a manager to it. Each start
 * stops the previous one and hands the source closures that hold only a weak pointer to a fresh
 * alive_ token, so calls arriving after stop or destruction do nothing.
 */
#include "platform/location/LocationManager.h"

#include "platform/runloop/RunLoop.h"

namespace platform {

namespace {
std::shared_ptr<LocationSource>& currentSource() {
  static std::shared_ptr<LocationSource> source;
  return source;
}
}  // namespace

void setLocationSource(std::shared_ptr<LocationSource> source) { currentSource() = std::move(source); }
std::shared_ptr<LocationSource> locationSource() { return currentSource(); }

LocationManager::~LocationManager() { stopUpdatingLocation(); }

void LocationManager::startUpdatingLocation() {
  stopUpdatingLocation();
  updating_ = true;
  alive_ = std::make_shared<LocationManager*>(this);
  std::weak_ptr<LocationManager*> me = alive_;
  source_ = locationSource();
  if (!source_) {
    // Posted, not called, so the failure comes on a later pass.
    RunLoop::main().post([me] {
      if (auto m = me.lock(); m && (*m)->delegate)
        (*m)->delegate->locationManagerDidFailWithError({"no location source"});
    });
    return;
  }
  LocationSink sink;
  sink.onFix = [me](const Location& fix) {
    auto m = me.lock();
    if (!m) return;
    LocationManager& self = **m;
    // Copied before last_ is overwritten so the delegate gets the previous fix as oldLocation, or
    // null on the first.
    const std::optional<Location> old = self.last_;
    self.last_ = fix;
    if (self.delegate) self.delegate->locationManagerDidUpdateToLocation(fix, old ? &*old : nullptr);
  };
  sink.onFailure = [me](const LocationError& error) {
    auto m = me.lock();
    if (m && (*m)->delegate) (*m)->delegate->locationManagerDidFailWithError(error);
  };
  source_->start(std::move(sink));
}

void LocationManager::stopUpdatingLocation() {
  if (source_) source_->stop();
  source_.reset();
  alive_.reset();
  updating_ = false;
}

}  // namespace platform
