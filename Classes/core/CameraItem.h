#pragma once
// One traffic camera.

#include <memory>
#include <string>

class CameraItem {
 public:
  int idnum = 0;
  std::string name;
  float posX = 0;
  float posY = 0;
  float rectX = 0;  // top-left corner of its icon in the current zoom level's units
  float rectY = 0;

  // The icon's box: 29.5 by 23.5 level units from (rectX, rectY), left and top edges included.
  bool IsIntersect(float px, float py) const {
    float dx = px - rectX;
    float dy = py - rectY;
    return dx >= 0 && dx < 29.5f && dy >= 0 && dy < 23.5f;
  }
};

using CameraItemPtr = std::shared_ptr<CameraItem>;
