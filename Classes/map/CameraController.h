#pragma once
// Traffic cameras of the current city and their live pictures.

class CameraController {
 public:
  CameraController();
  ~CameraController();
  // Forgets the cameras of the previous city.
  void Clear();
};
