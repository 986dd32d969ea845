#include "map/CameraController.h"

#include "application/Globals.h"
#include "core/SearchClass.h"
#include "map/EAGLView.h"

CameraController::CameraController() = default;
CameraController::~CameraController() = default;

void CameraController::SetDrawCameras(bool on) {
  if (on) {
    if (!CameraArray) {
      CameraArray = gSearchClass ? gSearchClass->get_cameras() : std::vector<CameraItemPtr>{};
      if (gMapView) gMapView->RecreateCameraBuffers = true;
    } else if (gMapView) {
      gMapView->UpdateCameraBuffers = true;
    }
  }
  CanDrawCameras = on;
}

void CameraController::ShowCamera(const CameraItemPtr& camera) { ShownCamera = camera; }

void CameraController::Clear() {
  CameraArray.reset();
  CanDrawCameras = false;
}
