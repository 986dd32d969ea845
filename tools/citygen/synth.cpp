// citygen synth [--scale S] [--seed N] FILE.db3: a complete city database from the synthetic model.

#include <chrono>
#include <cstdio>
#include <limits>
#include <string>

#include "citykit/CitySchema.h"
#include "citykit/Command.h"
#include "citykit/PendingOutput.h"
#include "citykit/SynthCity.h"
#include "platform/base/Files.h"

namespace {

int synth(const citykit::CommandArgs& args) {
  // Scale runs from 1 to 10000 and seed from 0 up; both fit the narrower types makeSynthCity
  // takes.
  const long long scale = args.integer("--scale", 1, 10000, 1);
  const long long seed = args.integer("--seed", 0, std::numeric_limits<long long>::max(), 1);
  const std::string path = args.outputFile("FILE.db3", citykit::CommandArgs::isCityDatabase, "a city database");

  // The clock starts before the model is built, so the seconds printed cover generation and
  // writing together.
  auto t0 = std::chrono::steady_clock::now();
  citykit::SynthCity city = citykit::makeSynthCity(static_cast<int>(scale), static_cast<uint64_t>(seed));
  citykit::PendingOutput file(path);
  {
    // The database lives only in this block, so it is closed before commit; a failure at either
    // step returns before commit is reached.
    auto db = citykit::createCityDatabase(file.path());
    if (!db) {
      std::fprintf(stderr, "citygen synth: cannot create %s\n", path.c_str());
      return citykit::CommandArgs::kFailed;
    }
    if (!citykit::writeSynthCity(*db, city)) {
      std::fprintf(stderr, "citygen synth: writing %s failed\n", path.c_str());
      return citykit::CommandArgs::kFailed;
    }
  }
  if (!file.commit()) {
    std::fprintf(stderr, "citygen synth: cannot write %s\n", path.c_str());
    return citykit::CommandArgs::kFailed;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  size_t offices = 0;
  // Each firm holds its own list of offices, so the office count is summed over all firms.
  for (const auto& f : city.firms) offices += f.offices.size();
  // The size is read from the committed file and shown in units of 10^6 bytes.
  std::printf("%s (scale %lld, seed %lld): %zu streets, %zu roads, %zu houses, %zu addresses, %zu stops, %zu routes, "
              "%zu cameras, %zu rubrics, %zu firms, %zu offices; %.1f s, %.1f MB -> %s\n",
              city.name.c_str(), scale, seed, city.streets.size(), city.roads.size(), city.houses.size(),
              city.addresses.size(), city.stops.size(), city.routes.size(), city.cameras.size(), city.rubrics.size(),
              city.firms.size(), offices, seconds, static_cast<double>(platform::fileSize(path)) / 1e6, path.c_str());
  return 0;
}

}  // namespace

REGISTER_COMMAND("synth", "[--scale S] [--seed N] FILE.db3",
                 "A complete city database from the synthetic model.\n"
                 "The model is deterministic: a Russian town with streets,\n"
                 "districts, houses, a firm directory, transport and cameras. Scale 1 (the default) is a small town;\n"
                 "the size grows about linearly with S (1 to 10000). N (default 1) picks the town. FILE.db3 may\n"
                 "replace only a city database.",
                 synth);
