#pragma once
// Measures the time between successive readings.

#include <cstdint>

class Timer {
 public:
  Timer();
  void Start();
  // Seconds since Start or the previous reading; every reading starts the next interval.
  float GetElapsedSeconds();

  bool running = false;
  uint64_t ticksPerSecond = 0;
  uint64_t lastTicks = 0;
};
