#pragma once
// One zoom level, as a MapInfo row describes it.

#include <cstdint>

class rectGL {
 public:
  float X = 0, Y = 0;           // the level's origin: projected metres divided by ZoomValue
  float width = 0, height = 0;  // the level's size in level units
  float ZoomValue = 0;          // map units per level unit
  int32_t z = 0;                // the level number (ZoomNum)

  void SetRect(float x, float y, float w, float h, int32_t zoomNum, float zoomValue) {
    X = x;
    Y = y;
    width = w;
    height = h;
    z = zoomNum;
    ZoomValue = zoomValue;
  }
};
