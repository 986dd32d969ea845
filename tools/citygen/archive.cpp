// citygen archive full CITY.db3 OUT.zip
// citygen archive update OLD.db3 NEW.db3 OUT.zip
// The archives the update server offers: a city's full archive, and the incremental archive that
// turns OLD into NEW (one update database "1.db3" with the new rows and the deleting statements).

#include <cstdio>
#include <string>
#include <vector>

#include "citykit/CityArchive.h"
#include "citykit/Command.h"
#include "platform/base/Files.h"

namespace {

int archive(const std::vector<std::string>& args) {
  if (args.size() == 3 && args[0] == "full") {
    if (!citykit::writeFullArchive(args[1], args[2])) {
      std::fprintf(stderr, "citygen archive: cannot archive %s into %s\n", args[1].c_str(), args[2].c_str());
      return 1;
    }
    return 0;
  }
  if (args.size() == 4 && args[0] == "update") {
    if (!citykit::writeUpdateArchive(args[1], args[2], args[3])) {
      std::fprintf(stderr, "citygen archive: cannot make the update from %s to %s\n", args[1].c_str(), args[2].c_str());
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: citygen archive full CITY.db3 OUT.zip\n       citygen archive update OLD.db3 NEW.db3 OUT.zip\n");
  return 2;
}

}  // namespace

REGISTER_COMMAND("archive", "archive full CITY.db3 OUT.zip | archive update OLD.db3 NEW.db3 OUT.zip", archive);
