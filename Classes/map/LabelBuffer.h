#pragma once
// Label text as textured glyph quads: 4 TextVertex and 6 u16 indices per UTF-16 unit of a label.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "map/FontGlyphs.h"
#include "map/MapTypes.h"
#include "map/house.h"

// The most letters one buffer holds: glyph q uses indices up to 4q + 3, which must fit in a u16.
constexpr int kMaxLabelLetters = 16384;

// Strict UTF-8 to UTF-16: false (and `out` unspecified) on malformed, overlong or surrogate input.
bool DecodeLabelText(std::string_view utf8, std::u16string& out);

// Lays out the labels in order into `verts` and `indices` (resized to fit), scaled so the font's base
// size becomes 12 level units, each label centred on its Center and turned by its angle.
// A label that would take the buffer past kMaxLabelLetters is left out, whole.
// Returns the number of letters laid out; every entry of the buffers is written.
int BuildTextBuffer(const FontGlyphs& glyphs, const std::vector<const house*>& labels,
                    std::vector<TextVertex>& verts, std::vector<uint16_t>& indices, int* labelsLeftOut = nullptr);
