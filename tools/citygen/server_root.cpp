// citygen server-root DIR [--scale S] [--seed N]
// Lays out a folder for the devserver's update service: the demo city at version 1 and 2, the city
// list naming version 2, the full archive of version 2 and the incremental archive from 1 to 2.
//   DIR/update2.php              the city list ("/upload/iphone/update2.php?t=1")
//   DIR/<db>.zip                 version 2, full
//   DIR/<db>.update1.zip         from version 1 to 2
//   DIR/<db>.v1.db3              version 1 itself, to install by hand and try the update with

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "citykit/CityArchive.h"
#include "citykit/CitySchema.h"
#include "citykit/Command.h"
#include "citykit/FirmService.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "citykit/PendingOutput.h"
#include "citykit/SynthCity.h"
#include "core/SQDB.h"
#include "platform/base/Files.h"

namespace {

// A picture for a photo: a coloured card with its title.
std::string drawnPhoto(const std::string& title, int hue) {
  // Draws a 320 by 240 card and returns it PNG-encoded in a string. hue shifts only the
  // background: red rises by 0.15 per step of hue % 4, and blue falls by 0.1 per step of hue % 3,
  // so hue 1 gives (0.35, 0.45, 0.6).
  platform::Canvas canvas(320, 240);
  canvas.clear({0.2 + 0.15 * (hue % 4), 0.45, 0.7 - 0.1 * (hue % 3), 1});
  canvas.fillEllipse(200, 40, 90, 90, {1, 0.9, 0.4, 1});
  canvas.fillRect(0, 170, 320, 70, {0.15, 0.3, 0.15, 1});
  canvas.drawText(title, 12, 176, 296, 60, platform::Font{"DejaVu Sans", 17, true}, {1, 1, 1, 1});
  return canvas.toImage().encodePNG();
}

// Reviews and drawn photos in the service's storage: 12 reviews (pages of 5, 5 and 2) and 2 photos
// for the first firm, 3 reviews and a photo for the second.
bool seedFirmService(const std::string& dir, const std::vector<std::pair<int64_t, std::string>>& firms) {
  const std::string path = platform::joinPath(dir, citykit::FirmService::kDatabaseFile);
  // Removing the old storage before opening means the reviews below go into fresh storage instead
  // of being added to an earlier run's.
  std::filesystem::remove(path);
  citykit::FirmServiceOptions options;
  options.root = dir;
  citykit::FirmService service(options);
  if (!service.open()) return false;
  static const char* kTexts[] = {"Вкусно и недорого, приду ещё.", "Долго ждали заказ.", "Отличное обслуживание!",
                                 "Уютно, но шумно по вечерам.", "Цены выросли & порции меньше.", "Рекомендую друзьям."};
  static const char* kNicks[] = {"anna", "boris", "vera<br/>", "grisha"};
  const int64_t start = 1284451509;
  for (size_t f = 0; f < firms.size(); ++f) {
    // The first firm gets 12 reviews and 2 photos, any other firm 3 and 1; serverRoot prints the
    // same counts at its end, so both places must change together.
    const int reviews = f == 0 ? 12 : 3, photos = f == 0 ? 2 : 1;
    // Review i of firm f is stamped start + i * 86400, takes text i % 6 and nick i % 4, and rates
    // 1 + (i * 3 + f) % 5. For the first firm, i = 0 to 4 rate 1, 4, 2, 5, 3, and the pattern
    // repeats within 1 to 5. Any failed write ends the seeding with false.
    for (int i = 0; i < reviews; ++i)
      if (!service.addReview(firms[f].first, start + i * 86400, kTexts[i % 6], 1 + (i * 3 + int(f)) % 5, kNicks[i % 4]))
        return false;
    for (int i = 0; i < photos; ++i) {
      const std::string title = i == 0 ? "Вход" : "Зал";
      if (!service.addPhoto(firms[f].first, start + i * 3600, title, drawnPhoto(firms[f].second + ": " + title, int(f) + i), "anna"))
        return false;
    }
  }
  return true;
}

int serverRoot(const citykit::CommandArgs& args) {
  // An empty DIR is refused, and so is an existing path that is not a folder; a DIR that does not
  // exist yet passes.
  const std::string dir = args.required("DIR");
  if (dir.empty()) args.reject("DIR", "empty");
  if (platform::fileExists(dir) && !platform::isDirectory(dir)) args.reject("DIR", "not a folder: " + dir);
  const int scale = static_cast<int>(args.integer("--scale", 1, 1000, 1));
  const auto seed = static_cast<unsigned long long>(args.integer("--seed", 0, std::numeric_limits<long long>::max(), 2026));

  citykit::SynthCity city = citykit::makeSynthCity(scale, seed);
  // What the folder gets; a file already there is replaced only by one of its own kind.
  const std::string v1 = platform::joinPath(dir, city.dbName + ".v1.db3");
  const std::string fullZip = platform::joinPath(dir, city.dbName + ".zip");
  const std::string updateZip = platform::joinPath(dir, city.dbName + ".update1.zip");
  const std::string list = platform::joinPath(dir, "update2.php");
  // Every check runs before anything is written, so a refusal leaves the folder as it was.
  for (const auto& [path, ok, what] :
       {std::tuple{v1, &citykit::CommandArgs::isCityDatabase, "a city database"},
        std::tuple{fullZip, &citykit::CommandArgs::isZipArchive, "an archive"},
        std::tuple{updateZip, &citykit::CommandArgs::isZipArchive, "an archive"}})
    if (platform::fileExists(path) && !ok(path)) args.reject("DIR", "will not replace " + path + ": it is not " + what);
  // update2.php has no kind test: any file of that name is replaced, and only a folder of that
  // name is refused.
  if (platform::isDirectory(list)) args.reject("DIR", "will not replace the folder " + list);

  // Version 2 is built in a temporary folder, so only its archives reach DIR.
  platform::TempDir tmp;
  const std::string v2 = tmp.file(city.dbName + ".db3");
  {
    citykit::PendingOutput file(v1);
    {
      auto db = citykit::createCityDatabase(file.path());
      // The database closes at the end of this block, before commit puts the file in place as v1;
      // it is stamped version '1', rev 1.
      if (!db || !citykit::writeSynthCity(*db, city) || !db->executeSimpleQuery("UPDATE version SET ver = '1', rev = 1")) {
        std::fprintf(stderr, "citygen server-root: cannot write the city\n");
        return citykit::CommandArgs::kFailed;
      }
    }
    if (!file.commit()) {
      std::fprintf(stderr, "citygen server-root: cannot write %s\n", v1.c_str());
      return citykit::CommandArgs::kFailed;
    }
  }
  // Version 2 starts as a copy of version 1, so the update archive carries only the changes made
  // next.
  std::filesystem::copy_file(v1, v2, std::filesystem::copy_options::overwrite_existing);
  {
    // Version 2: a new firm, one firm less, a renamed street.
    SQDB db;
    // The new firm takes the highest id plus one, the firm with the lowest id is deleted, and the
    // street with the lowest id gets ' (обновлено)' appended to its name.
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
  citykit::PendingOutput full(fullZip), update(updateZip);
  // Both archives come from the finished version 2. Because || stops at the first failure, neither
  // archive is committed unless both were written.
  if (!citykit::writeFullArchive(v2, full.path()) || !citykit::writeUpdateArchive(v1, v2, update.path()) ||
      !full.commit() || !update.commit()) {
    std::fprintf(stderr, "citygen server-root: cannot write the archives\n");
    return citykit::CommandArgs::kFailed;
  }
  // The firm directory service's reviews and photos for the first firms of version 2.
  std::vector<std::pair<int64_t, std::string>> firms;
  {
    SQDB db;
    // Reads the two lowest firm ids of version 2, after the deletion. A database that will not
    // open, or rows without two columns, give fewer firms; with no firms, seedFirmService adds
    // nothing.
    if (db.openPath(v2))
      for (const auto& row : db.resultsOfQueryArray("SELECT id_branch, name FROM db_branch ORDER BY id_branch LIMIT 2"))
        if (row.size() == 2) firms.emplace_back(row[0].asInt(), row[1].asText());
  }
  if (!seedFirmService(dir, firms)) {
    std::fprintf(stderr, "citygen server-root: cannot write the firm directory service's storage\n");
    return citykit::CommandArgs::kFailed;
  }
  // The list line is id|name|db|2|zone, ending in '!'; the 2 is the version the full archive
  // holds.
  const std::string cities = std::to_string(city.cityId) + "|" + city.name + "|" + city.dbName + "|2|" + citykit::kSynthGpsZone + "!";
  // The list is written last, so it names version 2 only after the archives and the firm storage
  // are in place.
  if (!platform::writeFileAtomic(list, cities)) {
    std::fprintf(stderr, "citygen server-root: cannot write %s\n", list.c_str());
    return citykit::CommandArgs::kFailed;
  }
  std::printf("%s: city %lld \"%s\" (%s), version 2 full, update from 1\n", dir.c_str(),
              static_cast<long long>(city.cityId), city.name.c_str(), city.dbName.c_str());
  for (size_t i = 0; i < firms.size(); ++i)
    std::printf("firm %lld \"%s\": %d reviews, %d photos\n", static_cast<long long>(firms[i].first), firms[i].second.c_str(),
                i == 0 ? 12 : 3, i == 0 ? 2 : 1);
  return 0;
}

}  // namespace

REGISTER_COMMAND("server-root", "DIR [--scale S] [--seed N]",
                 "Lays out a folder for the devserver's update service.\n"
                 "The folder is made when missing; it gets the synthetic city\n"
                 "(scale S from 1 to 1000, default 1; town N, default 2026) at version 1 as <db>.v1.db3, its full\n"
                 "archive at version 2 as <db>.zip, the update from 1 to 2 as <db>.update1.zip, and the city list\n"
                 "update2.php naming version 2; and the firm directory service's storage (firmservice.sqlite) with\n"
                 "reviews and drawn photos of the first two firms.",
                 serverRoot);
