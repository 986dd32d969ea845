#pragma once
// The synthetic city's own random numbers and small helpers. Standard distributions are not the
// same across library versions, so everything is derived from one splitmix64 stream here.

#include <cstdint>
#include <string>
#include <vector>

#include "citykit/SynthCity.h"

namespace citykit::synth {

class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed ^ 0x5EEDC17E5EEDC17EULL) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double range(double lo, double hi) { return lo + (hi - lo) * unit(); }
  // Uniform integer in [lo, hi].
  int between(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }
  bool chance(double p) { return unit() < p; }
  template <class T>
  const T& pick(const std::vector<T>& v) { return v[next() % v.size()]; }
  // A new independent stream, so that one part of the model can change without shifting the others.
  Rng fork(uint64_t salt) { return Rng(next() ^ (salt * 0xD1B54A32D192ED03ULL)); }

 private:
  uint64_t s_;
};

// Latin transliteration of Russian text for e-mail and site names (lower case, letters and digits).
std::string translit(const std::string& utf8);

// Fills the rubric tree and the firms with their offices from the finished map part of the model.
void makeSynthDirectory(SynthCity& city, Rng& rng);

}  // namespace citykit::synth
