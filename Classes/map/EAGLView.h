#pragma once
// The OpenGL ES map view.

#include "core/City.h"

class EAGLView {
 public:
  EAGLView(float x, float y, float width, float height);
  virtual ~EAGLView();

  void SetCity(const CityPtr& city, int zoom, float positionX, float positionY);
  // One render tick: `seconds` since the previous one.
  void update(float seconds);
  void FreeSomeMemoryPlease();
  void setFrame(float x, float y, float width, float height);

  float frameX = 0, frameY = 0, frameWidth = 0, frameHeight = 0;
};
