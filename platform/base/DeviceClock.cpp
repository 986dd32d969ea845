#include "platform/base/DeviceClock.h"

#include <unicode/basictz.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace platform {

namespace {

struct ClockState {
  std::function<double()> now;
  std::string zone;
};

ClockState& state() {
  static ClockState s;
  return s;
}

std::unique_ptr<icu::TimeZone> zoneNamed(const std::string& zone) {
  return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
}

// ICU keeps dates as milliseconds in a double; far beyond its calendar range the offset of the
// nearest representable date is as good as any.
double clampMillis(double seconds) {
  constexpr double kLimit = 1.0e13;  // about 300 000 years either way
  if (!std::isfinite(seconds)) return 0;
  return std::fmax(-kLimit, std::fmin(kLimit, seconds)) * 1000.0;
}

}  // namespace

double DeviceClock::now() {
  if (state().now) return state().now();
  auto since = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since).count();
}

std::string DeviceClock::timeZone() {
  if (!state().zone.empty()) return state().zone;
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  host->getID(id);
  std::string out;
  id.toUTF8String(out);
  return out;
}

int DeviceClock::offsetAt(const std::string& zone, double utcSeconds) {
  auto tz = zoneNamed(zone);
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  tz->getOffset(clampMillis(utcSeconds), false, raw, dst, status);
  if (U_FAILURE(status)) return 0;
  return (raw + dst) / 1000;
}

int DeviceClock::offsetForLocal(const std::string& zone, double localSeconds) {
  auto tz = zoneNamed(zone);
  int32_t raw = 0, dst = 0;
  UErrorCode status = U_ZERO_ERROR;
  // A wall time that falls in a gap or a repeated hour is read as the earlier (standard) one.
  if (auto* basic = dynamic_cast<icu::BasicTimeZone*>(tz.get())) {
    basic->getOffsetFromLocal(clampMillis(localSeconds), UCAL_TZ_LOCAL_FORMER, UCAL_TZ_LOCAL_FORMER, raw, dst, status);
  } else {
    tz->getOffset(clampMillis(localSeconds), true, raw, dst, status);
  }
  if (U_FAILURE(status)) return 0;
  return (raw + dst) / 1000;
}

void DeviceClock::set(std::function<double()> now, std::string zone) {
  state().now = std::move(now);
  state().zone = std::move(zone);
}

}  // namespace platform
