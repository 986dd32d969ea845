// citygen archive full CITY.db3 OUT.zip
// citygen archive update OLD.db3 NEW.db3 OUT.zip
// The archives the update server offers: a city's full archive, and the incremental archive that
// turns OLD into NEW (one update database "1.db3" with the new rows and the deleting statements).

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "citykit/CityArchive.h"
#include "citykit/Command.h"
#include "citykit/PendingOutput.h"
#include "core/SQDB.h"

namespace {

// What the city file says its version is; empty when it says none.
std::string versionOf(const std::string& path) {
  SQDB db;
  bool found = false;
  const std::string ver = db.openPath(path) ? db.getStringEntry("SELECT ver FROM version", {}, &found) : std::string();
  return found ? ver : std::string();
}

int archive(const citykit::CommandArgs& args) {
  const bool full = args.has("full");
  const std::string city = args.cityFile(full ? "CITY.db3" : "NEW.db3");
  const std::string old = full ? std::string() : args.cityFile("OLD.db3");
  // An update between one version and itself would be served as a change that changes nothing.
  if (!full) {
    std::error_code error;
    if (std::filesystem::equivalent(old, city, error))
      args.reject("NEW.db3", "the same file as OLD.db3: there is no update to make");
    const std::string version = versionOf(city);
    if (!version.empty() && version == versionOf(old))
      args.reject("NEW.db3", "version " + version + ", the same as OLD.db3's: there is no update to make");
  }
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
