#pragma once
// The glyph table of the map label font: one rectangle per character inside "Font.png" (512 x 256
// texels) and the font size the rectangles were made for.

#include <string>
#include <vector>

struct FontRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class FontGlyphs {
 public:
  // Used when the table file is missing or states no usable size, so labels scale by 1.
  static constexpr float kDefaultBaseSize = 12.0f;
  // More records than this are not read: the image cannot hold them.
  static constexpr int kMaxGlyphs = 65536;

  // Reads the resource `name` of type "txt" from the platform's resource folder. False when it cannot be opened.
  bool Load(const std::string& name);
  // Reads a glyph table file: base size, count, then count lines "x y width height".
  // Stops at the first record that does not parse; a table that cannot be opened stays as it was.
  bool LoadFile(const std::string& path);

  float BaseSize() const { return baseSize_; }
  // The rectangle of a UTF-16 code unit: codes below 501 start at record 0 (code 32), codes from
  // 880 on at record 0 too, so the Cyrillic block (1024) starts at record 144. Unknown: all zero.
  FontRect GlyphRect(int ch) const;
  size_t size() const { return rects_.size(); }

 private:
  std::vector<FontRect> rects_;
  float baseSize_ = kDefaultBaseSize;
};
