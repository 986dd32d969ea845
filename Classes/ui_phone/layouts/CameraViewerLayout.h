#pragma once
// The camera screen's layout: the picture's bar, the picture with its caption and spinner, and the
// strip with the camera list's bar and table.

#include <memory>

#include "platform/ui/UIView.h"

class CameraViewer;

class CameraViewerLayout {
 public:
  static std::shared_ptr<platform::UIView> Build(CameraViewer& viewer);
};
