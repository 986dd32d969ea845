#include "map/CameraController.h"

// Interim shell: the camera work arrives later.
CameraController::CameraController() = default;
CameraController::~CameraController() = default;
void CameraController::Clear() {}
