#pragma once
// Traffic cameras of the current city and their live pictures from the map web server.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/CameraItem.h"
#include "platform/net/URLConnection.h"

class CameraController : public platform::URLConnectionDelegate {
 public:
  CameraController();
  ~CameraController() override;
  CameraController(const CameraController&) = delete;
  CameraController& operator=(const CameraController&) = delete;

  // Switches the camera icons on or off; the first switch-on in a city loads the list.
  void SetDrawCameras(bool on);
  // Opens a camera's screen and asks for its live picture; a picture still on its way for another
  // camera is given up.
  void ShowCamera(const CameraItemPtr& camera);
  // Forgets the cameras of the previous city.
  void Clear();

  void connectionDidReceiveResponse(platform::URLConnection&, const platform::URLResponse&) override {}
  void connectionDidReceiveData(platform::URLConnection& connection, const uint8_t* data, size_t length) override;
  void connectionDidFinishLoading(platform::URLConnection& connection) override;
  void connectionDidFailWithError(platform::URLConnection& connection, const platform::URLError& error) override;

  // None until the cameras are first switched on in the current city. The map view is handed the
  // list whenever it is loaded or forgotten here.
  std::optional<std::vector<CameraItemPtr>> CameraArray;
  bool CanDrawCameras = false;
  // The picture being received; none while no request runs.
  std::optional<std::vector<uint8_t>> CameraData;
  // The camera whose picture was last asked for.
  CameraItemPtr ShownCamera;
  // Seconds without progress before a picture request fails (tests shorten it).
  double RequestTimeout = 15;
  // A picture takes as long as a slow link needs, above this floor (tests shorten its window).
  platform::RateFloor PictureFloor;

  // A picture is a few hundred kilobytes; a reply beyond this is not one.
  static constexpr size_t kMaxPictureBytes = 8u << 20;

 private:
  void failed();
  std::shared_ptr<platform::URLConnection> connection_;
};
