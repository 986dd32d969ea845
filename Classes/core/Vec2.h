#pragma once
// A point or vector in map or level units (the map's tiles, paths, routes and itineraries share it).

struct Vec2 {
  float x = 0;
  float y = 0;
};

inline bool operator==(const Vec2& a, const Vec2& b) { return a.x == b.x && a.y == b.y; }
