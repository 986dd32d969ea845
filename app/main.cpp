// The host program: picks the device (phone or tablet), the Documents folder and the addresses of the
// outside services, then runs the application until it is told to terminate (SIGINT, SIGTERM).

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "application/velkorAppDelegate.h"
#include "platform/base/Files.h"
#include "platform/base/FolderLock.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/contacts/AddressBook.h"
#include "platform/location/LocationSources.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/ApplicationMain.h"
#include "ui_phone/velkorViewController.h"
#include "ui_tablet/velkorViewController_iPad.h"

namespace {

void usage(FILE* out) {
  std::fprintf(out,
               "usage: velkor [--tablet] [--headless] [--documents DIR] [--contacts DIR]\n"
               "              [--update-server URL] [--map-server URL] [--api-server URL]\n"
               "              [--location gpsd[:HOST:PORT] | nmea:FILE | gpx:FILE | fixed:LAT,LON]\n"
               "  --tablet          run the tablet interface (default: phone)\n"
               "  --headless        no window: run the application and its render tick only\n"
               "  --documents DIR   the folder of config.dat and the city databases\n"
               "                    (default: $XDG_DATA_HOME/velkor/Documents)\n"
               "  --contacts DIR    the address book's folder, a vCard file per person\n"
               "                    (default: Contacts beside the Documents folder)\n"
               "  --update-server, --map-server, --api-server URL\n"
               "                    the outside services (default: %s, the local devserver)\n"
               "  --location SOURCE where the position comes from: a gpsd daemon (default\n"
               "                    localhost:2947), a recorded NMEA or GPX track replayed with its\n"
               "                    own timing, or a fixed point in degrees (default: none)\n",
               platform::kDefaultServiceAddress);
}

bool isHttpUrl(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::string defaultDocuments() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/velkor/Documents";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.local/share/velkor/Documents";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  bool tablet = false;
  bool headless = false;
  std::string documents;
  std::string contacts;
  platform::ServiceAddresses services;
  std::string location;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "velkor: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--tablet") tablet = true;
    else if (arg == "--phone") tablet = false;
    else if (arg == "--headless") headless = true;
    else if (arg == "--documents") documents = value("--documents");
    else if (arg == "--contacts") contacts = value("--contacts");
    else if (arg == "--update-server") services.updateServer = value("--update-server");
    else if (arg == "--map-server") services.mapServer = value("--map-server");
    else if (arg == "--api-server") services.apiServer = value("--api-server");
    else if (arg == "--location") location = value("--location");
    else if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else {
      std::fprintf(stderr, "velkor: unknown option %s\n", arg.c_str());
      usage(stderr);
      return 2;
    }
  }
  for (const std::string* url : {&services.updateServer, &services.mapServer, &services.apiServer}) {
    if (!isHttpUrl(*url)) {
      std::fprintf(stderr, "velkor: %s is not an http or https address\n", url->c_str());
      return 2;
    }
  }
  if (!location.empty()) {
    // A track that cannot be used stops the start: a run without the asked-for position would only
    // mislead.
    std::string why;
    auto source = platform::MakeLocationSource(location, &why);
    if (!source) {
      std::fprintf(stderr, "velkor: --location: %s\n", why.c_str());
      return 2;
    }
    platform::setLocationSource(std::move(source));
  }
  if (documents.empty()) documents = defaultDocuments();
  if (documents.empty()) {
    std::fprintf(stderr, "velkor: no Documents folder: give --documents DIR\n");
    return 2;
  }
  if (!platform::isDirectory(documents)) {
    // The folder holds the site password and the API key.
    if (!platform::makeDirectories(documents) || ::chmod(documents.c_str(), 0700) != 0) {
      std::fprintf(stderr, "velkor: cannot create %s: %s\n", documents.c_str(), std::strerror(errno));
      return 1;
    }
  }
  // One process at a time in a Documents folder: a second one would write an old state back.
  platform::FolderLock lock(documents);
  if (!lock.locked()) {
    std::fprintf(stderr, "velkor: the Documents folder %s is in use by another process\n", documents.c_str());
    return 1;
  }
  platform::setDocumentsPath(documents);
  platform::setServiceAddresses(services);
  if (!contacts.empty()) platform::AddressBook::setDefaultFolder(contacts);

  if (!headless) {
    // The window arrives with the screens; until then the interface runs as headless does.
    std::fprintf(stderr, "velkor: no window yet; running headless\n");
  }

  // Said once the application has launched and signals are handled: from here SIGTERM saves.
  platform::RunLoop::main().post([tablet, headless] {
    std::fprintf(stderr, "velkor: running (%s%s)\n", tablet ? "tablet" : "phone", headless ? ", headless" : "");
  });

  velkorAppDelegate delegate;
  if (tablet) delegate.viewController_iPad = std::make_unique<velkorViewController_iPad>();
  else delegate.viewController = std::make_unique<velkorViewController>();
  return platform::ApplicationMain(delegate);
}
