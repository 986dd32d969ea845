// cityctl fetch --server URL --documents DIR [--city ID] [--update]
// Runs the catalogue without screens: loads and merges the city list (printing the cities), and
// with --city downloads and installs that city (the full archive, or with --update the incremental
// one when the city is installed), printing every alert text as it appears. Exits non-zero when the
// list or the install failed.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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

int usage() {
  std::fprintf(stderr, "usage: cityctl fetch --server URL --documents DIR [--city ID] [--update]\n");
  return 2;
}

int fetch(const std::vector<std::string>& args) {
  std::string server, documents;
  int cityId = 0;
  bool update = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--server" && i + 1 < args.size()) server = args[++i];
    else if (a == "--documents" && i + 1 < args.size()) documents = args[++i];
    else if (a == "--city" && i + 1 < args.size()) cityId = std::atoi(args[++i].c_str());
    else if (a == "--update") update = true;
    else return usage();
  }
  if (server.empty() || documents.empty()) return usage();
  if (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0) {
    std::fprintf(stderr, "cityctl fetch: the server must be an http or https address\n");
    return 2;
  }
  if (!platform::makeDirectories(documents)) {
    std::fprintf(stderr, "cityctl fetch: cannot use %s\n", documents.c_str());
    return 1;
  }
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
  app.LoadConfig();  // the cities and the selection known from earlier runs
  CityController& cc = *gCityController;

  bool listDone = false, listOk = false;
  cc.ListFinished = [&](bool ok) {
    listDone = true;
    listOk = ok;
  };
  cc.LoadList();
  if (!loop.runUntil([&] { return listDone; }, 120) || !listOk) {
    std::fprintf(stderr, "cityctl fetch: the city list could not be loaded\n");
    return 1;
  }
  std::printf("id\tname\tdb\tnewest\tinstalled\tneeds update\n");
  for (const auto& c : app.CityArray)
    std::printf("%d\t%s\t%s\t%s\t%s\t%s\n", c->idnum, c->Name.c_str(), c->DBName.c_str(),
                c->NewVersion.value_or("").c_str(), c->version.value_or("").c_str(), c->NeedUpate ? "yes" : "no");
  if (cityId == 0) return 0;

  int row = -1;
  for (size_t i = 0; i < app.CityArray.size(); ++i)
    if (app.CityArray[i]->idnum == cityId) row = static_cast<int>(i);
  if (row < 0) {
    std::fprintf(stderr, "cityctl fetch: no city %d in the list\n", cityId);
    return 1;
  }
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
  if (!app.CurrentCity) app.SetCity(city);
  app.SaveConfig();
  std::printf("installed %d\t%s\tversion %s\n", city->idnum, city->DBName.c_str(), city->version.value_or("").c_str());
  platform::AlertView::setObserver({});
  return 0;
}

}  // namespace

REGISTER_COMMAND("fetch", "fetch --server URL --documents DIR [--city ID] [--update]", fetch);
