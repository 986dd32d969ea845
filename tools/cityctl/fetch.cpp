// cityctl fetch --server URL --documents DIR [--city ID [--update]]
// Runs the catalogue without screens: loads and merges the city list (printing the cities), and
// with --city downloads and installs that city (the full archive, or with --update the incremental
// one when the city is installed, going on with the full archive when that update does not install
// unless another process was writing the city file),
// printing every alert text as it appears and the name of the archive that installed. Exits non-zero
// when the list or the install failed.

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "DocumentsHold.h"
#include "citykit/Command.h"
#include "application/Application.h"
#include "core/CityController.h"
#include "application/Globals.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"

namespace {

// The outermost folder of `path` that does not exist yet (empty when it all exists): what making
// `path` creates, and what to remove again when nothing should be left behind.
std::string firstMissingFolder(const std::string& path) {
  std::string missing, p = path;
  while (!p.empty() && !platform::fileExists(p)) {
    missing = p;
    const size_t slash = p.find_last_of('/');
    if (slash == std::string::npos || slash == 0) break;
    p = p.substr(0, slash);
  }
  return missing;
}

int fetch(const citykit::CommandArgs& args) {
  const std::string server = args.required("--server");
  if (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)
    args.reject("--server", "not an http or https address: " + server);
  const std::string documents = args.required("--documents");
  if (documents.empty()) args.reject("--documents", "empty");
  if (platform::fileExists(documents) && !platform::isDirectory(documents))
    args.reject("--documents", "not a folder: " + documents);
  const int cityId = static_cast<int>(args.integer("--city", 1, INT_MAX, 0));
  const bool update = args.has("--update");

  const std::string created = firstMissingFolder(documents);
  if (!platform::makeDirectories(documents)) {
    std::fprintf(stderr, "cityctl fetch: cannot make the folder %s\n", documents.c_str());
    if (!created.empty()) platform::removeTree(created);
    return 1;
  }
  // One process at a time in a Documents folder; a second one writes nothing there.
  const auto hold = cityctl::holdDocuments("fetch", documents);
  if (!hold) return 1;
  platform::setDocumentsPath(documents);
  platform::ServiceAddresses addresses = platform::serviceAddresses();
  addresses.updateServer = server;
  platform::setServiceAddresses(addresses);
  platform::AlertView::setObserver([](const platform::AlertView& alert, platform::AlertView::Event e) {
    if (e == platform::AlertView::Event::Dismissed) return;
    std::string text = alert.message();
    for (auto& c : text)
      if (c == '\n') c = ' ';
    std::printf("alert: %s\n", text.c_str());
    std::fflush(stdout);
  });

  auto& loop = platform::RunLoop::main();
  Application app(kDevicePhone);
  // The saved city is of no use to the list, and its file is waited for only by an install into it:
  // one wait for the one thing asked.
  app.WaitsForSavedCity = false;
  app.LoadConfig();  // the cities and the selection known from earlier runs
  CityController& cc = *gCityController;

  bool listDone = false, listOk = false, notListed = false;
  cc.ListFinished = [&](bool ok) {
    listDone = true;
    listOk = ok;
  };
  // A city the list lacks is a wrong argument, and a wrong argument writes nothing: the list is
  // refused before it is merged into the cities and config.dat, not undone afterwards (which could
  // only guess at a config.dat this run could not read).
  cc.AcceptList = [&](const std::vector<CityController::ListRecord>& records) {
    notListed = cityId != 0 && !app.GetCityById(cityId) &&
                std::none_of(records.begin(), records.end(), [&](const auto& r) { return r.id == cityId; });
    return !notListed;
  };
  cc.LoadList();
  // The list ends itself, by silence or by the rate floor, however slow a working link is; the loop's
  // bound, the longest the largest list may take above the floor, is only against a fault.
  const platform::URLRequest& list = cc.CityListLoader->request();
  const double listBound = CityController::kMaxListBytes / list.minimumBytesPerSecond + list.rateWindow +
                           list.timeoutInterval;
  const bool loaded = loop.runUntil([&] { return listDone; }, listBound) && listOk;
  // A folder made for this run holds nothing worth keeping yet.
  if (!loaded && !created.empty()) platform::removeTree(created);
  if (notListed) args.reject("--city", "no city " + std::to_string(cityId) + " in the list");
  if (!loaded) {
    std::fprintf(stderr, "cityctl fetch: the city list could not be loaded\n");
    return 1;
  }
  int row = -1;
  for (size_t i = 0; i < app.CityArray.size(); ++i)
    if (app.CityArray[i]->idnum == cityId) row = static_cast<int>(i);
  std::printf("id\tname\tdb\tnewest\tinstalled\tneeds update\n");
  for (const auto& c : app.CityArray)
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\n", c->idnum, c->Name.c_str(), c->DBName.c_str(),
                c->NewVersion.value_or("").c_str(), c->version.value_or("").c_str(), c->NeedUpate ? "yes" : "no");
  if (cityId == 0) return 0;

  bool done = false, installed = false;
  cc.DownloadFinished = [&](bool ok) {
    done = true;
    installed = ok;
  };
  if (update) {
    cc.DownloadCity(row);
  } else {
    cc.DownloadingCity = app.CityArray[static_cast<size_t>(row)];
    cc.StartDownloadRequest(false);
  }
  if (!loop.runUntil([&] { return done; }, 3600)) {
    std::fprintf(stderr, "cityctl fetch: the download did not end\n");
    return 1;
  }
  loop.runUntil([] { return false; }, 0.05);  // posted dismissals
  if (!installed) {
    std::fprintf(stderr, "cityctl fetch: city %d was not installed\n", cityId);
    return 1;
  }
  CityPtr city = app.GetCityById(cityId);
  // Select it when nothing is selected yet, so that the configuration remembers it.
  if (!app.ChosenCity()) app.SetCity(city);
  app.SaveConfig();
  std::printf("installed %d\t%s\tversion %s\tfrom %s\n", city->idnum, city->DBName.c_str(),
              city->version.value_or("").c_str(), cc.InstalledArchive.c_str());
  platform::AlertView::setObserver({});
  return 0;
}

}  // namespace

REGISTER_COMMAND("fetch", "--server URL --documents DIR [--city ID [--update]]",
                 "Installs a city from the update server, as the catalogue does, without the screens.\n"
                 "Runs the city catalogue against the update server at URL, with DIR as the\n"
                 "Documents folder (made when missing): loads and merges the city list and prints the cities; with\n"
                 "--city downloads and installs city ID (the full archive, or with --update the incremental one when\n"
                 "the city is installed, and the full archive when that update does not install), printing every\n"
                 "alert as it appears and the archive that installed. Exits non-zero when the list or the\n"
                 "install failed; a city file another process still writes after a wait of 5 s is left to it,\n"
                 "with nothing installed. A city ID the list does not name is a wrong argument (exit 2) that writes\n"
                 "nothing; a Documents folder it made is removed again when the list could not be loaded or\n"
                 "does not name city ID.",
                 fetch);
