#pragma once
// Live fixes from a gpsd daemon (its JSON watch stream through libgps), read on the run loop. A
// daemon that cannot be reached or goes away is a failure reported to the listener, and the next
// start tries again.

#include <memory>
#include <string>

#include "platform/location/LocationManager.h"

struct gps_data_t;

namespace platform {

class GpsdSource : public LocationSource {
 public:
  GpsdSource(std::string host, std::string port);
  ~GpsdSource() override;
  void start(LocationSink sink) override;
  void stop() override;
  std::string describe() const override { return "gpsd " + host_ + ":" + port_; }
  bool live() const override { return true; }

 private:
  void readable(short revents);
  void fail(const std::string& message);
  void close();

  std::string host_, port_;
  std::unique_ptr<gps_data_t> data_;
  bool open_ = false;
  int watch_ = -1;
  LocationSink sink_;
  std::shared_ptr<char> live_;
};

}  // namespace platform
