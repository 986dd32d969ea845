#include "map/EAGLView.h"

// Interim shell: the map view's drawing arrives with the map view work.
EAGLView::EAGLView(float x, float y, float width, float height) { setFrame(x, y, width, height); }
EAGLView::~EAGLView() = default;
void EAGLView::SetCity(const CityPtr&, int, float, float) {}
void EAGLView::update(float) {}
void EAGLView::FreeSomeMemoryPlease() {}
void EAGLView::setFrame(float x, float y, float width, float height) {
  frameX = x;
  frameY = y;
  frameWidth = width;
  frameHeight = height;
}
