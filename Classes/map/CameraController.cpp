/*
 * Loads the current city's camera list on the first switch-on and fetches one camera's live
 * picture at a time over a URL connection. The bytes gather in CameraData until the connection
 * finishes, then are decoded and shown. Any failure, or a reply that is too large, shows an alert.
 * connection_ and CameraData are set together by ShowCamera and cleared together when a request
 * ends, and callbacks from any connection other than connection_ are ignored.
 */
#include "map/CameraController.h"

#include "application/CityLockWatch.h"
#include "application/Globals.h"
#include "core/SearchClass.h"
#include "map/EAGLView.h"
#include "map/MapScreenCalls.h"
#include "platform/base/Log.h"
#include "platform/base/ServiceAddresses.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Alert.h"

using platform::Log;

CameraController::CameraController() = default;

CameraController::~CameraController() {
  // A request still running is cancelled, and the network indicator that ShowCamera turned on is
  // turned off.
  if (connection_) {
    connection_->cancel();
    platform::setNetworkActivityIndicatorVisible(false);
  }
}

void CameraController::SetDrawCameras(bool on) {
  if (on) {
    if (!CameraArray) {
      // Read once for the city: a list another program's hold on the file kept from being read is
      // not kept as "no cameras"; they stay off, and the next ask reads them again.
      CityLockWatch watch;
      // Without a search object the list is stored as empty and counts as loaded.
      std::vector<CameraItemPtr> cameras = gSearchClass ? gSearchClass->get_cameras() : std::vector<CameraItemPtr>{};
      if (watch.Refused()) return;
      CameraArray = std::move(cameras);
      if (gMapView) {
        gMapView->SetCameras(*CameraArray);
        gMapView->RecreateCameraBuffers = true;
      }
    } else if (gMapView) {
      // The list is already loaded, so only the map view's camera buffers are refreshed.
      gMapView->UpdateCameraBuffers = true;
    }
  }
  CanDrawCameras = on;
  if (gMapView) gMapView->StateChanged();
}

void CameraController::ShowCamera(const CameraItemPtr& camera) {
  if (!camera) return;
  // The earlier request's bytes must not land in this camera's picture.
  if (connection_) connection_->cancel();
  connection_.reset();
  ShownCamera = camera;
  platform::Point centre = {camera->rectX + 14.75f, camera->rectY + 11.75f};
  // The map view's position is subtracted, which turns the camera's map point into a point on the
  // view.
  if (gMapView) centre = {centre.x - gMapView->pos.x, centre.y - gMapView->pos.y};
  MapScreenCalls::current().ShowCameraScreen(camera->name, centre);
  platform::setNetworkActivityIndicatorVisible(true);
  // For example, idnum 42 asks mapServer + "/live/?c=42".
  const std::string url = platform::serviceAddresses().mapServer + "/live/?c=" + std::to_string(camera->idnum);
  // An empty buffer marks a request as running; data callbacks drop bytes while it is none.
  CameraData.emplace();
  platform::URLRequest request = platform::URLRequest::get(url, RequestTimeout);
  request.setRateFloor(PictureFloor);
  connection_ = platform::URLConnection::start(std::move(request), this);
}

void CameraController::connectionDidReceiveData(platform::URLConnection& connection, const uint8_t* data, size_t length) {
  if (&connection != connection_.get() || !CameraData) return;
  // The size is checked before the append, so the buffer never exceeds 8 MiB (8388608 bytes). For
  // example, 8388000 bytes held plus a 1000-byte chunk gives up the picture.
  if (CameraData->size() + length > kMaxPictureBytes) {
    Log("camera picture: the reply is larger than %zu bytes; given up", kMaxPictureBytes);
    connection_->cancel();
    failed();
    return;
  }
  CameraData->insert(CameraData->end(), data, data + length);
}

void CameraController::connectionDidFinishLoading(platform::URLConnection& connection) {
  if (&connection != connection_.get()) return;
  MapScreenCalls& screens = MapScreenCalls::current();
  screens.StopCameraLoading();
  platform::setNetworkActivityIndicatorVisible(false);
  // An empty reply stops the spinner and shows no picture.
  if (CameraData && !CameraData->empty()) {
    const std::string_view bytes(reinterpret_cast<const char*>(CameraData->data()), CameraData->size());
    // The decoder refuses pictures beyond its size limit; what does not decode shows nothing.
    if (auto image = platform::Image::decode(bytes)) screens.ShowCameraImage(*image);
  }
  CameraData.reset();
  connection_.reset();
}

void CameraController::connectionDidFailWithError(platform::URLConnection& connection, const platform::URLError& error) {
  if (&connection != connection_.get()) return;
  Log("camera picture: %s", error.message.c_str());
  failed();
}

void CameraController::failed() {
  // The spinner and the network indicator stop as after a finished request.
  MapScreenCalls::current().StopCameraLoading();
  platform::setNetworkActivityIndicatorVisible(false);
  platform::AlertView::create("VelKor", "Ошибка соединения. Попробуйте позднее", nullptr, {"ОК"})->show();
  CameraData.reset();
  connection_.reset();
}

void CameraController::Clear() {
  // With the list back to none, the next SetDrawCameras(true) reads the new city's cameras.
  CameraArray.reset();
  if (gMapView) gMapView->SetCameras({});
  CanDrawCameras = false;
}
