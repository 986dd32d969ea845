#pragma once
// A highlighted set of lines in map units: a selected street (RoadInfo blob), a route or a path.
// The arrays are laid out for glVertexPointer(2, GL_FLOAT, 0, ...) and GL_LINES with u16 indices.

#include <cstdint>
#include <vector>

#include "map/MapTypes.h"

class RoadData {
 public:
  std::vector<Vec2> SelectedStreetVerts;
  std::vector<uint16_t> SelectedStreetIndices;  // pairs; every entry < SelectedStreetVerts.size()
  int32_t SelectedStreetLineCount = 0;          // number of indices

  // Draws the lines; colour and transform are the caller's. Defined with the drawing code.
  void Render() const;
};
