#include "core/Timer.h"

#include <time.h>

namespace {
// The monotonic counter in nanoseconds: its timebase is 1/1.
uint64_t currentTicks() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}
constexpr double kTimebaseNumer = 1.0;
constexpr double kTimebaseDenom = 1.0;
}  // namespace

Timer::Timer() : ticksPerSecond(static_cast<uint64_t>(kTimebaseDenom / kTimebaseNumer * 1e9)) {}

void Timer::Start() {
  running = true;
  lastTicks = currentTicks();
}

float Timer::GetElapsedSeconds() {
  uint64_t now = currentTicks();
  float seconds = static_cast<float>(now - lastTicks) / static_cast<float>(ticksPerSecond);
  lastTicks = now;
  return seconds;
}
