#pragma once
// The vertex layouts of the map: what the tile blobs store and what is handed to glVertexPointer /
// glColorPointer / glTexCoordPointer as client arrays, so their sizes and offsets are fixed.

#include <bit>
#include <cstddef>
#include <cstdint>

#include "core/Vec2.h"

static_assert(std::endian::native == std::endian::little,
              "tile blobs are little-endian and are copied straight into the vertex arrays");


// Position plus colour bytes: stride 12, colour at byte 8.
struct MapVertex {
  Vec2 pos;
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  MapVertex() = default;
  MapVertex(Vec2 p, uint8_t r, uint8_t g, uint8_t b, uint8_t a) : pos(p), red(r), green(g), blue(b), alpha(a) {}
};

// Position, texture coordinate and colour bytes: stride 20, texture coordinate at byte 8, colour at 16.
struct TextVertex {
  Vec2 pos;
  Vec2 tex;
  uint8_t red = 0, green = 0, blue = 0, alpha = 0;
  TextVertex() = default;
  // Colour components are 0..255 and are truncated to bytes.
  TextVertex(Vec2 p, Vec2 t, float r, float g, float b, float a)
      : pos(p), tex(t), red(uint8_t(r)), green(uint8_t(g)), blue(uint8_t(b)), alpha(uint8_t(a)) {}
};

static_assert(sizeof(Vec2) == 8);
static_assert(sizeof(MapVertex) == 12 && offsetof(MapVertex, red) == 8);
static_assert(sizeof(TextVertex) == 20 && offsetof(TextVertex, tex) == 8 && offsetof(TextVertex, red) == 16);
