// The host program: picks the device (phone or tablet), the Documents folder and the addresses of the
// outside services, then runs the application until it is told to terminate (SIGINT, SIGTERM).

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "application/velkorAppDelegate.h"
#include "platform/base/Files.h"
#include "platform/base/FolderLock.h"
#include "platform/base/Log.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/contacts/AddressBook.h"
#include "platform/location/LocationSources.h"
#include "platform/net/URLConnection.h"
#include "platform/runloop/RunLoop.h"
#include "platform/script/ScriptRunner.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "platform/ui/URLOpener.h"
#include "platform/window/HeadlessScreen.h"
#include "platform/window/WindowHost.h"
#include "ui_phone/velkorViewController.h"
#include "ui_tablet/velkorViewController_iPad.h"

namespace {

// The usage text goes to the given stream (stdout for --help), with the default service address
// filled in.
void usage(FILE* out) {
  std::fprintf(out,
               "usage: velkor [--tablet] [--headless] [--scale 1|2] [--documents DIR] [--contacts DIR]\n"
               "              [--script FILE --shots DIR]\n"
               "              [--update-server URL] [--map-server URL] [--api-server URL] [--ca-file FILE]\n"
               "              [--location gpsd[:HOST:PORT] | nmea:FILE | gpx:FILE | fixed:LAT,LON]\n"
               "  --tablet          run the tablet interface (default: phone)\n"
               "  --headless        no window: frames are composed off screen, on a virtual clock\n"
               "                    while a script runs\n"
               "  --scale 2         a window (and shots) of twice the screen's points\n"
               "  --script FILE     take the steps of FILE, then end as on SIGTERM (config saved);\n"
               "                    a step that cannot be done ends it with status 1\n"
               "  --shots DIR       where the script's shot steps write their pictures\n"
               "  --documents DIR   the folder of config.dat and the city databases\n"
               "                    (default: $XDG_DATA_HOME/velkor/Documents)\n"
               "  --contacts DIR    the address book's folder, a vCard file per person\n"
               "                    (default: Contacts beside the Documents folder)\n"
               "  --update-server, --map-server, --api-server URL\n"
               "                    the outside services (default: %s, the local devserver)\n"
               "  --ca-file FILE    a PEM file of certificate authorities an https service may\n"
               "                    also be signed by (peers are always verified)\n"
               "  --location SOURCE where the position comes from: a gpsd daemon (default\n"
               "                    localhost:2947), a recorded NMEA or GPX track replayed with its\n"
               "                    own timing, or a fixed point in degrees (default: none)\n",
               platform::kDefaultServiceAddress);
}

// A wrong option value: one line naming the option, pointing at the usage, and status 2.
[[noreturn]] void refuse(const std::string& option, const std::string& problem) {
  std::fprintf(stderr, "velkor: %s: %s (see velkor --help)\n", option.c_str(), problem.c_str());
  std::exit(2);
}

bool isHttpUrl(const std::string& url) {
  return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

// XDG_DATA_HOME is used only when it is an absolute path; a relative or empty value falls through
// to HOME. For example HOME=/home/u gives /home/u/.local/share/velkor/Documents. If neither is
// absolute, the empty result makes main stop with status 2.
std::string defaultDocuments() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data == '/') return std::string(data) + "/velkor/Documents";
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.local/share/velkor/Documents";
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // What the application logs is velkor's to say, in the form of the lines below.
  platform::setLogSink([](const std::string& line) { std::fprintf(stderr, "velkor: %s\n", line.c_str()); });
  bool tablet = false;
  bool headless = false;
  float scale = 1;
  std::string documents, scriptPath, shotsDir;
  std::string contacts;
  platform::ServiceAddresses services;
  std::string location;
  std::string caFile;
  // Options are read left to right and a later one wins: "--tablet --phone" runs the phone. A
  // value is whatever argument comes next, so "--documents --tablet" takes "--tablet" as the
  // folder.
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // value moves i past the value so the loop does not read it as an option; an option at the end
    // of the line exits with status 2.
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) refuse(name, "needs a value");
      return argv[++i];
    };
    if (arg == "--tablet") tablet = true;
    else if (arg == "--phone") tablet = false;
    else if (arg == "--headless") headless = true;
    else if (arg == "--scale") {
      std::string v = value("--scale");
      // Only the exact strings "1" and "2" are accepted; "2.0" is refused.
      if (v != "1" && v != "2") refuse("--scale", "1 or 2, not " + v);
      scale = v == "2" ? 2.0f : 1.0f;
    } else if (arg == "--script") scriptPath = value("--script");
    else if (arg == "--shots") shotsDir = value("--shots");
    else if (arg == "--documents") documents = value("--documents");
    else if (arg == "--contacts") contacts = value("--contacts");
    else if (arg == "--update-server") services.updateServer = value("--update-server");
    else if (arg == "--map-server") services.mapServer = value("--map-server");
    else if (arg == "--api-server") services.apiServer = value("--api-server");
    else if (arg == "--ca-file") caFile = value("--ca-file");
    else if (arg == "--location") location = value("--location");
    else if (arg == "--help" || arg == "-h") {
      usage(stdout);
      return 0;
    } else {
      // An unknown option ends the run with status 2 at once; later arguments are not looked at.
      std::fprintf(stderr, "velkor: %s: unknown option (velkor --help lists them)\n", arg.c_str());
      return 2;
    }
  }
  const std::pair<const char*, const std::string*> urls[] = {
      {"--update-server", &services.updateServer}, {"--map-server", &services.mapServer}, {"--api-server", &services.apiServer}};
  for (const auto& [option, url] : urls)
    if (!isHttpUrl(*url)) refuse(option, "not an http or https address: " + *url);
  // The CA file is only checked for existence here, and is set on URLConnection before any
  // connection is made.
  if (!caFile.empty()) {
    if (!platform::fileExists(caFile)) refuse("--ca-file", "no such file: " + caFile);
    platform::URLConnection::setCertificateAuthorityFile(caFile);
  }
  if (!location.empty()) {
    // A track that cannot be used stops the start: a run without the asked-for position would only
    // mislead.
    std::string why;
    // A bad source string gives no source and fills why, which refuse prints.
    auto source = platform::MakeLocationSource(location, &why);
    if (!source) refuse("--location", why);
    platform::setLocationSource(std::move(source));
  }
  // Every argument is checked before anything is made: a wrong one leaves no folder behind.
  std::string script;
  // The script is read and parsed before anything is created. The parsed steps are only a check
  // and are not kept; the text is kept for runText. A parse error is printed as given and returns
  // status 1, not 2.
  if (!scriptPath.empty()) {
    if (platform::isDirectory(scriptPath)) refuse("--script", "a folder, not a file: " + scriptPath);
    int error = 0;
    auto text = platform::readFile(scriptPath, &error);
    if (!text) refuse("--script", "cannot read " + scriptPath + ": " + std::strerror(error));
    // A script that cannot be read fails before anything starts.
    std::vector<platform::ScriptRunner::Step> steps;
    if (auto bad = platform::ScriptRunner::parse(*text, steps)) {
      std::fprintf(stderr, "%s\n", bad->message().c_str());
      return 1;
    }
    script = std::move(*text);
    // The shots folder may not exist yet, since it is created after the lock; only an existing
    // path that is not a folder is refused.
    if (platform::fileExists(shotsDir) && !platform::isDirectory(shotsDir)) refuse("--shots", "not a folder: " + shotsDir);
  } else if (!shotsDir.empty()) {
    refuse("--shots", "goes with --script");
  }
  // An existing path that is a file is refused. A missing folder is created below, and chmod then
  // gives the Documents folder itself mode 0700, owner only.
  if (!documents.empty() && platform::fileExists(documents) && !platform::isDirectory(documents))
    refuse("--documents", "not a folder: " + documents);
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
  // A non-empty failure means the folder could not be opened for locking; an empty one means
  // another process holds the lock. Both end with status 1.
  if (!lock.locked()) {
    if (!lock.failure().empty())
      std::fprintf(stderr, "velkor: cannot open the Documents folder %s: %s\n", documents.c_str(),
                   lock.failure().c_str());
    else
      std::fprintf(stderr, "velkor: the Documents folder %s is in use by another process\n", documents.c_str());
    return 1;
  }
  if (!shotsDir.empty() && !platform::isDirectory(shotsDir) && !platform::makeDirectories(shotsDir)) {
    std::fprintf(stderr, "velkor: cannot create %s\n", shotsDir.c_str());
    return 1;
  }
  // The global paths and addresses are set after every check and the lock, and before the delegate
  // and its controllers are made.
  platform::setDocumentsPath(documents);
  platform::setServiceAddresses(services);
  if (!contacts.empty()) platform::AddressBook::setDefaultFolder(contacts);

  // The device kind is set before UIScreen::bounds is read, so the window takes the chosen
  // device's size.
  platform::UIScreen::setDevice(tablet ? platform::DeviceKind::Tablet : platform::DeviceKind::Phone);
  velkorAppDelegate delegate;
  delegate.window = std::make_shared<platform::UIWindow>(platform::UIScreen::bounds());
  std::unique_ptr<platform::WindowHost> host;
  // Without --headless a window is required; failing to create one exits with status 1 and a hint.
  // The host may open at a smaller scale than asked, which brings only a warning.
  if (!headless) {
    std::string why;
    host = platform::WindowHost::create(*delegate.window, scale, "Велкор", &why);
    if (!host) {
      std::fprintf(stderr, "velkor: %s; run with --headless where there is no display\n", why.c_str());
      return 1;
    }
    if (host->scale() != scale)
      std::fprintf(stderr, "velkor: the display is too small for --scale %g; the window opens at scale %g\n", scale,
                   host->scale());
  }
  platform::RunLoop& loop = platform::RunLoop::main();
  // Headless, a script runs on the virtual clock: its waits take no real time and give the same
  // frames on every run.
  if (headless && !script.empty()) loop.setVirtualClock(true);

  // Said once the application has launched and signals are handled: from here SIGTERM saves.
  loop.post([tablet, headless] {
    std::fprintf(stderr, "velkor: running (%s%s)\n", tablet ? "tablet" : "phone", headless ? ", headless" : "");
  });

  // Only one of the two controllers is made, after the window and the loop exist.
  if (tablet) delegate.viewController_iPad = std::make_unique<velkorViewController_iPad>();
  else delegate.viewController = std::make_unique<velkorViewController>();
  if (host) {
    // With a window, links and numbers go to the desktop's handler.
    platform::URLOpener::setSpawning(true);
    // The host starts on the loop before ApplicationMain runs it.
    host->start(loop);
  }

  // With a script, drive runs it inside ApplicationMain and its return is the status: 0 when every
  // step is done, 1 at the first step that fails.
  std::function<int()> drive;
  if (!script.empty()) {
    drive = [&]() -> int {
      loop.runOnce(0);  // the launch message and anything posted at launch
      std::unique_ptr<platform::HeadlessScreen> offscreen;
      // With a window the host's frame is used. Headless, an off-screen screen of the screen's
      // bounds and scale is built at the first shot; if it cannot be built, an empty Image is
      // returned.
      auto frame = [&]() -> platform::Image {
        if (host) return host->frame();
        if (!offscreen) {
          auto b = platform::UIScreen::bounds();
          offscreen = platform::HeadlessScreen::create(static_cast<int>(b.size.width), static_cast<int>(b.size.height),
                                                       scale);
        }
        return offscreen ? offscreen->frame(*delegate.window) : platform::Image();
      };
      platform::ScriptRunner runner(*delegate.window, shotsDir, frame);
      // The script stops early once the loop has been asked to stop.
      auto failure = runner.runText(script, [&] { return loop.stopRequested(); });
      if (!failure) return 0;
      std::fprintf(stderr, "%s\n", failure->message().c_str());
      return 1;
    };
  }
  int status = platform::ApplicationMain(delegate, loop, drive);
  // The host is stopped only after ApplicationMain returns, and its status is then returned.
  if (host) host->stop();
  return status;
}
