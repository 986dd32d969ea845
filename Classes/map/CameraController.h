#pragma once
// Traffic cameras of the current city and their live pictures.

#include <optional>
#include <vector>

#include "core/CameraItem.h"

class CameraController {
 public:
  CameraController();
  ~CameraController();
  // Switches the camera icons on or off; the first switch-on in a city loads the list.
  void SetDrawCameras(bool on);
  // Opens a camera's live picture.
  void ShowCamera(const CameraItemPtr& camera);
  // Forgets the cameras of the previous city.
  void Clear();

  // None until the cameras are first switched on in the current city.
  std::optional<std::vector<CameraItemPtr>> CameraArray;
  bool CanDrawCameras = false;
  // The camera whose picture was last asked for.
  CameraItemPtr ShownCamera;
};
