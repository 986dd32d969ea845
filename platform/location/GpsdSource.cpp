/*
 * Connects to gpsd on the first start and watches its socket on the main run loop. readable turns
 * each report that carries a 2D or better position into a Location for the sink. stop only drops
 * the live_ token, so reports are still read but no longer delivered. close, called on a read
 * error and in the destructor, ends both the watch and the connection. Failures are logged and
 * posted to onFailure.
 */
#include "platform/location/GpsdSource.h"

#include <gps.h>
#include <poll.h>

#include <cerrno>
#include <cmath>
#include <ctime>

#include "platform/base/Log.h"
#include "platform/runloop/RunLoop.h"

namespace platform {

GpsdSource::GpsdSource(std::string host, std::string port)
    : host_(std::move(host)), port_(std::move(port)), data_(std::make_unique<gps_data_t>()) {}

GpsdSource::~GpsdSource() {
  stop();
  close();
}

void GpsdSource::start(LocationSink sink) {
  stop();
  sink_ = std::move(sink);
  live_ = std::make_shared<char>();
  // The connection is opened only once: a start after stop reuses it, and a start after close
  // opens it again.
  if (!open_) {
    *data_ = gps_data_t{};
    if (gps_open(host_.c_str(), port_.c_str(), data_.get()) != 0) {
      fail("gpsd at " + host_ + ":" + port_ + " cannot be reached: " + gps_errstr(errno));
      return;
    }
    open_ = true;
    gps_stream(data_.get(), WATCH_ENABLE | WATCH_JSON, nullptr);
    // The callback captures this; close, which the destructor calls, removes the watch before the
    // object is gone.
    watch_ = RunLoop::main().watchFd(data_->gps_fd, POLLIN, [this](short revents) { readable(revents); });
  }
}

void GpsdSource::stop() {
  // The connection stays: the daemon keeps the receiver warm. Only delivery stops.
  live_.reset();
}

void GpsdSource::close() {
  if (watch_ >= 0) RunLoop::main().unwatchFd(watch_);
  watch_ = -1;
  if (open_) gps_close(data_.get());
  open_ = false;
}

void GpsdSource::fail(const std::string& message) {
  Log("location: %s", message.c_str());
  // Reported on a later pass, never from inside start().
  RunLoop::main().post([live = std::weak_ptr<char>(live_), onFailure = sink_.onFailure, message] {
    if (!live.expired() && onFailure) onFailure({message});
  });
}

void GpsdSource::readable(short revents) {
  do {
    data_->set = 0;
    // An error or hang-up with nothing left to read ends the connection.
    if ((revents & (POLLERR | POLLHUP | POLLNVAL)) && !(revents & POLLIN)) {
      close();
      fail("gpsd at " + host_ + ":" + port_ + " went away");
      return;
    }
    if (gps_read(data_.get(), nullptr, 0) < 0) {
      close();
      fail("gpsd at " + host_ + ":" + port_ + " went away");
      return;
    }
    const gps_fix_t& f = data_->fix;
    // Reports without a usable position, and every report while stopped, are read and skipped.
    if (!live_ || !(data_->set & LATLON_SET) || f.mode < MODE_2D || !std::isfinite(f.latitude) ||
        !std::isfinite(f.longitude))
      continue;
    Location fix;
    fix.latitude = f.latitude;
    fix.longitude = f.longitude;
    fix.speed = (data_->set & SPEED_SET) && std::isfinite(f.speed) ? f.speed : -1;
    // Seconds, taken from gpsd's time when the report has one and from the wall clock otherwise.
    fix.timestamp = (data_->set & TIME_SET) ? static_cast<double>(f.time.tv_sec) + f.time.tv_nsec * 1e-9
                                            : static_cast<double>(std::time(nullptr));
    // eph is preferred, then the larger of epx and epy (3 and 7 give 7), and 10 otherwise.
    if (std::isfinite(f.eph) && f.eph > 0) fix.horizontalAccuracy = f.eph;
    else if (std::isfinite(f.epx) && std::isfinite(f.epy)) fix.horizontalAccuracy = std::fmax(f.epx, f.epy);
    else fix.horizontalAccuracy = 10;
    if (sink_.onFix) sink_.onFix(fix);
    if (!open_) return;  // the listener stopped and this source went with it
    // The loop keeps reading while gps_waiting reports more data, so several messages are handled
    // in one wake-up; setting POLLIN lets those later passes get past the error check.
    revents = POLLIN;
  } while (open_ && gps_waiting(data_.get(), 0));
}

}  // namespace platform
