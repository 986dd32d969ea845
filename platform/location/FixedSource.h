#pragma once
// A receiver that stands still: one fix of the given place each time it is started, stamped with
// the run loop's clock.

#include <memory>

#include "platform/location/LocationManager.h"

namespace platform {

class FixedSource : public LocationSource {
 public:
  FixedSource(double latitude, double longitude) : latitude_(latitude), longitude_(longitude) {}
  ~FixedSource() override;
  void start(LocationSink sink) override;
  void stop() override;
  std::string describe() const override;

 private:
  double latitude_, longitude_;
  std::shared_ptr<char> live_;  // one per start: a task of an earlier start, or of a source gone, does nothing
};

}  // namespace platform
