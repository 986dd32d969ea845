// citygen archive full CITY.db3 OUT.zip
// citygen archive update OLD.db3 NEW.db3 OUT.zip
// The archives the update server offers: a city's full archive, and the incremental archive that
// turns OLD into NEW (one update database "1.db3" with the new rows and the deleting statements).

#include <cstdio>
#include <string>
#include <vector>

#include "citykit/CityArchive.h"
#include "citykit/Command.h"
#include "citykit/PendingOutput.h"

namespace {

int archive(const citykit::CommandArgs& args) {
  const bool full = args.has("full");
  const std::string city = args.cityFile(full ? "CITY.db3" : "NEW.db3");
  const std::string old = full ? std::string() : args.cityFile("OLD.db3");
  const std::string out = args.outputFile("OUT.zip", citykit::CommandArgs::isZipArchive, "an archive");
  citykit::PendingOutput zip(out);
  const bool written = full ? citykit::writeFullArchive(city, zip.path()) : citykit::writeUpdateArchive(old, city, zip.path());
  if (!written || !zip.commit()) {
    if (full) std::fprintf(stderr, "citygen archive: cannot archive %s into %s\n", city.c_str(), out.c_str());
    else std::fprintf(stderr, "citygen archive: cannot make the update from %s to %s\n", old.c_str(), city.c_str());
    return citykit::CommandArgs::kFailed;
  }
  return 0;
}

}  // namespace

REGISTER_COMMAND("archive", "full CITY.db3 OUT.zip | update OLD.db3 NEW.db3 OUT.zip",
                 "The archives the update server offers.\n"
                 "A city's full archive (the city file under its own name),\n"
                 "or the incremental archive that turns the city OLD into NEW (the update database \"1.db3\").\n"
                 "OUT.zip may replace only an archive.",
                 archive);
