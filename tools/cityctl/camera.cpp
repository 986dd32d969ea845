// cityctl camera FILE.db3 ID --map-server URL --out FILE.png: one camera's live picture, loaded the
// way the map loads it when the camera is tapped.

#include <cstdio>
#include <string>

#include "citykit/Command.h"
#include "citykit/PendingOutput.h"
#include "core/SQDB.h"
#include "map/CameraController.h"
#include "map/MapScreenCalls.h"
#include "platform/base/Files.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"

namespace {

bool isPng(const std::string& path) {
  const auto head = platform::readFile(path);
  return head && head->compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

// The camera screen as the tool sees it: the picture it would show.
struct PictureCatcher : MapScreenCalls {
  void StopCameraLoading() override { done = true; }
  void ShowCameraImage(const platform::Image& image) override { picture = image; }
  bool done = false;
  platform::Image picture;
};

int camera(const citykit::CommandArgs& args) {
  const std::string path = args.cityFile("FILE.db3");
  const int id = static_cast<int>(args.integer("ID", 0, 2147483647));
  const std::string server = args.required("--map-server");
  if (server.rfind("http://", 0) != 0 && server.rfind("https://", 0) != 0)
    args.reject("--map-server", "not an http or https address: " + server);
  const std::string out = args.outputFile("--out", isPng, "a PNG picture");
  SQDB db;
  if (!db.openPath(path)) {
    std::fprintf(stderr, "cityctl camera: cannot open %s\n", path.c_str());
    return citykit::CommandArgs::kFailed;
  }
  auto rows = db.resultsOfQuery("SELECT id, name, x, y FROM Cameras WHERE id = ?1", {id});
  if (rows.empty()) args.reject("ID", "no camera " + std::to_string(id) + " in " + path);
  auto cam = std::make_shared<CameraItem>();
  cam->idnum = id;
  cam->name = platform::lookup(rows.front(), "name").asText();

  platform::ServiceAddresses services;
  services.mapServer = server;
  platform::setServiceAddresses(services);
  PictureCatcher screens;
  MapScreenCalls::setCurrent(&screens);
  std::string alert;
  platform::AlertView::setObserver([&](const platform::AlertView& a, platform::AlertView::Event e) {
    if (e == platform::AlertView::Event::Shown) alert = a.message();
  });
  int rc = 0;
  {
    CameraController controller;
    controller.ShowCamera(cam);
    // The request ends itself, by silence or by the rate floor, however slow a working link is; the
    // loop's bound, the longest the largest picture may take above the floor, is only against a fault.
    const platform::RateFloor& floor = controller.PictureFloor;
    platform::RunLoop::main().runUntil([&] { return screens.done; },
                                       CameraController::kMaxPictureBytes / floor.bytesPerSecond + floor.window +
                                           controller.RequestTimeout);
    if (!alert.empty()) {
      std::fprintf(stderr, "camera %d: %s\n", id, alert.c_str());
      rc = citykit::CommandArgs::kFailed;
    } else if (screens.picture.empty()) {
      std::fprintf(stderr, "camera %d: the reply was no picture\n", id);
      rc = citykit::CommandArgs::kFailed;
    } else if (citykit::PendingOutput png(out); !screens.picture.writePNG(png.path()) || !png.commit()) {
      std::fprintf(stderr, "cityctl camera: cannot write %s\n", out.c_str());
      rc = citykit::CommandArgs::kFailed;
    } else {
      std::printf("camera %d %s: %dx%d -> %s\n", id, cam->name.c_str(), screens.picture.width, screens.picture.height,
                  out.c_str());
    }
  }
  platform::AlertView::setObserver({});
  platform::AlertView::resetAll();
  MapScreenCalls::setCurrent(nullptr);
  return rc;
}

}  // namespace

REGISTER_COMMAND("camera", "FILE.db3 ID --map-server URL --out FILE.png",
                 "One traffic camera's live picture.\n"
                 "Asks the map web server at URL for the picture of camera ID of the city, as a tap on its icon\n"
                 "does, and writes it as PNG. A failed request prints the alert the application shows and exits 1;\n"
                 "so does a reply that is no picture.",
                 camera);
