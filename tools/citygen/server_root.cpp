// citygen server-root DIR [--scale S] [--seed N]
// Lays out a folder for the devserver's update service: the demo city at version 1 and 2, the city
// list naming version 2, the full archive of version 2 and the incremental archive from 1 to 2.
//   DIR/update2.php              the city list ("/upload/iphone/update2.php?t=1")
//   DIR/<db>.zip                 version 2, full
//   DIR/<db>.update1.zip         from version 1 to 2
//   DIR/<db>.v1.db3              version 1 itself, to install by hand and try the update with

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "citykit/CityArchive.h"
#include "citykit/CitySchema.h"
#include "citykit/Command.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"

namespace {

int serverRoot(const std::vector<std::string>& args) {
  std::string dir;
  int scale = 1;
  unsigned long long seed = 2026;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--scale" && i + 1 < args.size()) scale = std::atoi(args[++i].c_str());
    else if (args[i] == "--seed" && i + 1 < args.size()) seed = std::strtoull(args[++i].c_str(), nullptr, 10);
    else if (dir.empty() && !args[i].empty() && args[i][0] != '-') dir = args[i];
    else dir.clear(), i = args.size();
  }
  if (dir.empty() || scale < 1 || scale > 1000) {
    std::fprintf(stderr, "usage: citygen server-root DIR [--scale S] [--seed N]\n");
    return 2;
  }
  platform::makeDirectories(dir);
  citykit::SynthCity city = citykit::makeSynthCity(scale, seed);
  const std::string v1 = platform::joinPath(dir, city.dbName + ".v1.db3");
  platform::TempDir tmp;
  const std::string v2 = tmp.file(city.dbName + ".db3");
  {
    auto db = citykit::createCityDatabase(v1);
    if (!db || !citykit::writeSynthCity(*db, city) || !db->executeSimpleQuery("UPDATE version SET ver = '1', rev = 1")) {
      std::fprintf(stderr, "citygen server-root: cannot write the city\n");
      return 1;
    }
  }
  std::filesystem::copy_file(v1, v2, std::filesystem::copy_options::overwrite_existing);
  {
    // Version 2: a new firm, one firm less, a renamed street.
    SQDB db;
    if (!db.openPath(v2) ||
        !db.executeSimpleQuery(
            "BEGIN;"
            "UPDATE version SET ver = '2';"
            "INSERT INTO db_branch (id_branch, name, priority) VALUES ((SELECT max(id_branch) + 1 FROM db_branch), 'Книжный магазин «Новинка»', 5);"
            "DELETE FROM db_branch WHERE id_branch = (SELECT min(id_branch) FROM db_branch);"
            "UPDATE map_street SET name = name || ' (обновлено)' WHERE id_street = (SELECT min(id_street) FROM map_street);"
            "COMMIT;")) {
      std::fprintf(stderr, "citygen server-root: cannot make version 2\n");
      return 1;
    }
  }
  if (!citykit::writeFullArchive(v2, platform::joinPath(dir, city.dbName + ".zip")) ||
      !citykit::writeUpdateArchive(v1, v2, platform::joinPath(dir, city.dbName + ".update1.zip"))) {
    std::fprintf(stderr, "citygen server-root: cannot write the archives\n");
    return 1;
  }
  std::string list = std::to_string(city.cityId) + "|" + city.name + "|" + city.dbName + "|2|37!";
  if (!platform::writeFileAtomic(platform::joinPath(dir, "update2.php"), list)) return 1;
  std::printf("%s: city %lld \"%s\" (%s), version 2 full, update from 1\n", dir.c_str(),
              static_cast<long long>(city.cityId), city.name.c_str(), city.dbName.c_str());
  return 0;
}

}  // namespace

REGISTER_COMMAND("server-root", "server-root DIR [--scale S] [--seed N]", serverRoot);
