// citygen synth --scale S --seed N FILE.db3: a complete city database from the synthetic model.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "citykit/CitySchema.h"
#include "citykit/Command.h"
#include "citykit/SynthCity.h"
#include "platform/base/Files.h"

namespace {

bool parseInt(const std::string& s, long long lo, long long hi, long long* out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long long v = std::strtoll(s.c_str(), &end, 10);
  if (*end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

int synth(const std::vector<std::string>& args) {
  long long scale = 1, seed = 1;
  std::string path;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if ((a == "--scale" || a == "--seed") && i + 1 < args.size()) {
      long long* target = a == "--scale" ? &scale : &seed;
      long long hi = a == "--scale" ? 10000 : 0x7fffffffffffffffLL;
      if (!parseInt(args[++i], a == "--scale" ? 1 : 0, hi, target)) {
        std::fprintf(stderr, "citygen synth: bad value for %s: %s\n", a.c_str(), args[i].c_str());
        return 2;
      }
    } else if (!a.empty() && a[0] != '-' && path.empty()) {
      path = a;
    } else {
      std::fprintf(stderr, "citygen synth: unexpected argument %s\n", a.c_str());
      return 2;
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "usage: citygen synth --scale S --seed N FILE.db3\n");
    return 2;
  }
  auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) platform::makeDirectories(path.substr(0, slash));

  auto t0 = std::chrono::steady_clock::now();
  citykit::SynthCity city = citykit::makeSynthCity(static_cast<int>(scale), static_cast<uint64_t>(seed));
  auto db = citykit::createCityDatabase(path);
  if (!db) {
    std::fprintf(stderr, "citygen synth: cannot create %s\n", path.c_str());
    return 1;
  }
  if (!citykit::writeSynthCity(*db, city)) {
    std::fprintf(stderr, "citygen synth: writing %s failed\n", path.c_str());
    return 1;
  }
  db.reset();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  size_t offices = 0;
  for (const auto& f : city.firms) offices += f.offices.size();
  std::printf("%s (scale %lld, seed %lld): %zu streets, %zu roads, %zu houses, %zu addresses, %zu stops, %zu routes, "
              "%zu cameras, %zu rubrics, %zu firms, %zu offices; %.1f s, %.1f MB -> %s\n",
              city.name.c_str(), scale, seed, city.streets.size(), city.roads.size(), city.houses.size(),
              city.addresses.size(), city.stops.size(), city.routes.size(), city.cameras.size(), city.rubrics.size(),
              city.firms.size(), offices, seconds, static_cast<double>(platform::fileSize(path)) / 1e6, path.c_str());
  return 0;
}

}  // namespace

REGISTER_COMMAND("synth", "--scale S --seed N FILE.db3   make a synthetic city database", synth);
