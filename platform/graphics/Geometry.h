#pragma once
// Points, sizes and rectangles in points (floats), as views and the map use them.

namespace platform {

struct Point {
  float x = 0, y = 0;
};

struct Size {
  float width = 0, height = 0;
};

struct Rect {
  Point origin;
  Size size;
};

inline Point MakePoint(float x, float y) { return {x, y}; }
inline Size MakeSize(float w, float h) { return {w, h}; }
inline Rect MakeRect(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }

}  // namespace platform
