#include "core/Timer.h"

#include "platform/runloop/RunLoop.h"

namespace {
// The main run loop's clock in nanoseconds (monotonic, or the virtual clock of a test or tool, so
// that frames and extrapolation play on it): its timebase is 1/1.
uint64_t currentTicks() {
  const double now = platform::RunLoop::main().now();
  return now > 0 ? static_cast<uint64_t>(now * 1e9) : 0;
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
  // The clock can be switched (a test turns the virtual clock on): a reading before the last is 0.
  float seconds = now >= lastTicks ? static_cast<float>(now - lastTicks) / static_cast<float>(ticksPerSecond) : 0.0f;
  lastTicks = now;
  return seconds;
}
