/*
 * Reads a glyph table from a text resource (a base size, a glyph count, then one rectangle per
 * glyph, appended to any rectangles already held) and maps character codes to those rectangles.
 */
#include "map/FontGlyphs.h"

#include <cmath>
#include <cstdio>

#include "platform/graphics/Resources.h"

bool FontGlyphs::Load(const std::string& name) {
  std::string path = platform::resourcePath(name + ".txt");
  return !path.empty() && LoadFile(path);
}

bool FontGlyphs::LoadFile(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return false;
  float base = 0;
  int count = 0;
  if (std::fscanf(f, "%f\n", &base) == 1) {
    // A zero, negative or non-finite size would scale every glyph to nothing or to NaN.
    baseSize_ = (std::isfinite(base) && base > 0) ? base : kDefaultBaseSize;
    if (std::fscanf(f, "%d\n", &count) == 1 && count >= 1) {
      if (count > kMaxGlyphs) count = kMaxGlyphs;
      rects_.reserve(rects_.size() + static_cast<size_t>(count));
      for (int i = 0; i < count; ++i) {
        FontRect r;
        // A malformed or non-finite entry ends reading; earlier rectangles stay, and the load
        // still returns true.
        if (std::fscanf(f, "%f %f %f %f", &r.x, &r.y, &r.width, &r.height) != 4) break;
        if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) break;
        rects_.push_back(r);
      }
    }
  }
  std::fclose(f);
  return true;
}

FontRect FontGlyphs::GlyphRect(int ch) const {
  // Codes below 501 index from 32 and higher codes from 880: 'A' (65) gives index 33; anything
  // outside the table gives an empty FontRect.
  int i = ch < 501 ? ch - 32 : ch - 880;
  if (i >= 0 && static_cast<size_t>(i) < rects_.size()) return rects_[static_cast<size_t>(i)];
  return FontRect{};
}
