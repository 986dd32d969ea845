/*
 * Turns label strings into textured glyph quads. DecodeLabelText converts a label's UTF-8 text to
 * UTF-16 units. BuildTextBuffer makes two passes over the labels: the first decodes each one to
 * choose which fit under kMaxLabelLetters and to size both buffers, and the second decodes again
 * and writes four vertices and six indices per unit. Each quad is scaled by 12 over the font's
 * base size and rotated about the label's start point when the label has an angle. The whole label
 * is then shifted so its centre lands on the label's Center.
 */
#include "map/LabelBuffer.h"

#include <cmath>

bool DecodeLabelText(std::string_view s, std::u16string& out) {
  out.clear();
  out.reserve(s.size());
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  size_t n = s.size();
  size_t i = 0;
  while (i < n) {
    // Bytes below 0x80 become one unit each, unchanged.
    unsigned c = p[i];
    if (c < 0x80) {
      out.push_back(char16_t(c));
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp, min;
    // The lead byte gives the sequence length and its payload bits. For example, 0xD0 0x9F gives
    // len 2 and cp 0x10, then (0x10 << 6) | 0x1F = 0x41F, which is at least min 0x80 and is stored
    // as one unit.
    if ((c & 0xE0) == 0xC0) {
      len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // A sequence cut short by the end of the input fails instead of reading past it.
    if (n - i < len) return false;
    for (size_t k = 1; k < len; ++k) {
      unsigned cc = p[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Checking against min rejects overlong forms, such as 0xC0 0x80 for 0. Encoded surrogates and
    // values above U+10FFFF fail too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // Code points above the BMP become a surrogate pair. For U+1F600: 0xF600 remains, the high
    // unit is 0xD800 + 0x3D = 0xD83D and the low unit is 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(char16_t(0xD800 + (cp >> 10)));
      out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(char16_t(cp));
    }
    i += len;
  }
  return true;
}

namespace {
// Degrees to radians as the label layout has always done it (pi taken as 3.14).
constexpr float kDegreesToRadians = 0.017444445f;

Vec2 rotate(Vec2 p, float c, float s) { return Vec2{p.x * c - p.y * s, p.x * s + p.y * c}; }
}  // namespace

int BuildTextBuffer(const FontGlyphs& glyphs, const std::vector<const house*>& labels,
                    std::vector<TextVertex>& verts, std::vector<uint16_t>& indices, int* labelsLeftOut) {
  // First decide which labels fit, so the buffers are sized to exactly what is laid out.
  std::vector<const house*> chosen;
  chosen.reserve(labels.size());
  size_t total = 0;
  int leftOut = 0;
  std::u16string text;
  for (const house* h : labels) {
    if (!h || h->Text.empty()) continue;
    if (!DecodeLabelText(h->Text, text) || text.empty()) continue;
    // A label that does not fit is skipped whole. Later, shorter labels are still tried and may
    // fit.
    if (total + text.size() > size_t(kMaxLabelLetters)) {
      ++leftOut;
      continue;
    }
    total += text.size();
    chosen.push_back(h);
  }
  if (labelsLeftOut) *labelsLeftOut = leftOut;
  // total is capped at 16384, so the largest index written is 4 * 16383 + 3 = 65535, which still
  // fits in the u16 cast below.
  verts.assign(total * 4, TextVertex{});
  indices.assign(total * 6, 0);

  float base = glyphs.BaseSize();
  // A base size of 24 gives s = 0.5. A zero, negative or non-finite base size gives 1.
  float s = (std::isfinite(base) && base > 0) ? 12.0f / base : 1.0f;
  size_t q = 0;
  for (const house* h : chosen) {
    // The same text decoded without error in the first pass, so the result is not checked here.
    DecodeLabelText(h->Text, text);
    size_t first = q;
    float pen = 0;
    bool turned = h->angle != 0;
    float a = float(h->angle) * kDegreesToRadians;
    float ca = std::cos(a), sa = std::sin(a);
    for (char16_t ch : text) {
      FontRect g = glyphs.GlyphRect(int(ch));
      float uL = g.x / 512.0f, uR = (g.x + g.width) / 512.0f;
      float tT = g.y / 256.0f, tB = (g.y + g.height) / 256.0f;
      float gh = s * g.height;
      // The left edge sits at the pen, with y running from 0 up to the glyph's scaled height. The
      // pen then moves right by the scaled width.
      Vec2 p0{pen, 0}, p1{pen, gh};
      pen += s * g.width;
      Vec2 p2{pen, 0}, p3{pen, gh};
      if (turned) {
        p0 = rotate(p0, ca, sa);
        p1 = rotate(p1, ca, sa);
        p2 = rotate(p2, ca, sa);
        p3 = rotate(p3, ca, sa);
      }
      TextVertex* v = &verts[q * 4];
      v[0] = TextVertex(p0, Vec2{uL, tT}, 0, 0, 0, 255);
      v[1] = TextVertex(p1, Vec2{uL, tB}, 0, 0, 0, 255);
      v[2] = TextVertex(p2, Vec2{uR, tT}, 0, 0, 0, 255);
      v[3] = TextVertex(p3, Vec2{uR, tB}, 0, 0, 0, 255);
      uint16_t b = uint16_t(q * 4);
      uint16_t* ix = &indices[q * 6];
      // Two triangles per glyph: (b, b+2, b+1) and (b+1, b+2, b+3).
      ix[0] = b;
      ix[1] = uint16_t(b + 2);
      ix[2] = uint16_t(b + 1);
      ix[3] = uint16_t(b + 1);
      ix[4] = uint16_t(b + 2);
      ix[5] = uint16_t(b + 3);
      ++q;
    }
    Vec2 centre;
    // An unturned label is centred at half its advance and at y 6, half of the 12-unit scaled
    // height.
    if (!turned) {
      centre = Vec2{pen / 2, 6.0f};
    } else {
      // A turned label takes its centre as the average of the first glyph's left corners and the
      // last glyph's right corners, after rotation.
      const TextVertex* f = &verts[first * 4];
      const TextVertex* l = &verts[(q - 1) * 4];
      centre = Vec2{(f[0].pos.x + f[1].pos.x + l[2].pos.x + l[3].pos.x) / 4,
                    (f[0].pos.y + f[1].pos.y + l[2].pos.y + l[3].pos.y) / 4};
    }
    // Every vertex of this label alone moves by the same offset.
    float dx = h->Center.x - centre.x, dy = h->Center.y - centre.y;
    for (size_t k = first * 4; k < q * 4; ++k) {
      verts[k].pos.x += dx;
      verts[k].pos.y += dy;
    }
  }
  return int(total);
}
