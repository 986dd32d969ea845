// cityctl address FILE.db3 TEXT: the map screen's address search.

#include <cstdio>
#include <string>

#include "application/Application.h"
#include "application/Globals.h"
#include "citykit/Command.h"
#include "core/SQDB.h"
#include "map/MapController.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"

namespace {

// Runs the map screen's address search on a city file with rendering paused. Each found item is
// printed as one tab-separated line; when nothing is found, the shown alert's text is printed and
// the command fails.
int address(const citykit::CommandArgs& args) {
  const std::string path = args.cityFile("FILE.db3");
  const std::string text = args.required("TEXT");
  SQDB db;
  if (!db.openPath(path)) {
    std::fprintf(stderr, "cityctl address: cannot open %s\n", path.c_str());
    return citykit::CommandArgs::kFailed;
  }
  platform::RunLoop::main().setVirtualClock(true);
  std::string alert;
  // Keeps the message of each alert shown, so the last one is at hand when the search finds
  // nothing.
  platform::AlertView::setObserver([&](const platform::AlertView& a, platform::AlertView::Event e) {
    if (e == platform::AlertView::Event::Shown) alert = a.message();
  });
  int rc = 0;
  {
    Application app(kDevicePhone);
    app.PauseRender();
    // Set after the Application exists, so the search reads this file.
    gCityDB = &db;
    gMapController->ShowAdressSearch(text);
    for (const SearchItemPtr& item : gMapController->AdressArray)
      std::printf("%s\t%s\tidnum %s uuid %d goid %d\n", item->Type.c_str(), item->Name.c_str(),
                  item->idnum.asText().c_str(), item->uuid, item->goid);
    if (gMapController->AdressArray.empty()) {
      std::printf("%s\n", alert.c_str());
      rc = citykit::CommandArgs::kFailed;
    }
  }
  // Clearing the observer matters: it captures alert by reference, and alert goes out of scope on
  // return.
  platform::AlertView::setObserver({});
  platform::AlertView::resetAll();
  platform::RunLoop::main().reset();
  return rc;
}

}  // namespace

REGISTER_COMMAND("address", "FILE.db3 TEXT",
                 "The map screen's address search.\n"
                 "Lists what the search for TEXT finds, one item a line: its type (house or street), its\n"
                 "name, and its address id and map object ids. Nothing found prints the application's message\n"
                 "and exits 1.\n" +
                     std::string(citykit::CommandArgs::kDashedArgumentHelp),
                 address);
