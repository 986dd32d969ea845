/*
 * Wraps a cairo ARGB32 image surface and its drawing context, which the canvas owns from
 * construction to destruction, and sends every shape, text and picture call through that one
 * context. Text goes through makeLayout, which turns a font and a TextLayout into a pango layout
 * used for both measuring and drawing, so measured sizes match drawn ones. Calls that change the
 * operator, clip or transformation for one drawing wrap it in cairo_save and cairo_restore, which
 * leaves the state the caller set with save, translate and clipRect as it was. toImage turns the
 * surface's native pixel words back into premultiplied RGBA bytes.
 */
#include "platform/graphics/Canvas.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// 0 or a negative side becomes 1, and 5000 becomes 4096.
int clampSide(int v) { return std::clamp(v, 1, Image::kMaxSide); }

void setColor(cairo_t* cr, Color c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// The caller must release the returned layout with g_object_unref. The size is set absolutely, in
// pixels times PANGO_SCALE, so a font size of 12 is 12 pixels, not 12 points.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const Font& font, double maxWidth,
                        TextAlignment align, TextWrap wrap = TextWrap::Word, int maxLines = 0) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, font.family.c_str());
  pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  // When there is no positive width, or the wrap is Clip, no width is set: lines never break, and
  // only the caller's clip cuts the text.
  if (maxWidth > 0 && wrap != TextWrap::Clip) {
    pango_layout_set_width(layout, static_cast<int>(maxWidth * PANGO_SCALE));
    pango_layout_set_wrap(layout, wrap == TextWrap::Char ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode mode = wrap == TextWrap::TruncateHead     ? PANGO_ELLIPSIZE_START
                              : wrap == TextWrap::TruncateTail   ? PANGO_ELLIPSIZE_END
                              : wrap == TextWrap::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                 : PANGO_ELLIPSIZE_NONE;
    pango_layout_set_ellipsize(layout, mode);
    // A negative height is a line count; truncating modes without a limit keep to one line.
    int lines = maxLines > 0 ? maxLines : (mode != PANGO_ELLIPSIZE_NONE ? 1 : 0);
    // For example, TruncateTail with maxLines 0 gives a height of -1, which is one ellipsized
    // line; Word with maxLines 0 sets no height, so every line is kept.
    if (lines > 0) pango_layout_set_height(layout, -lines);
  }
  pango_layout_set_alignment(layout, align == TextAlignment::Center  ? PANGO_ALIGN_CENTER
                                     : align == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                     : PANGO_ALIGN_LEFT);
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

// The clamped sides are ready when the surface is created only because width_ and height_ are
// declared before surface_.
Canvas::Canvas(int w, int h)
    : width_(clampSide(w)),
      height_(clampSide(h)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_)),
      cr_(cairo_create(surface_)) {}

// The context holds a reference to the surface, so it is destroyed first.
Canvas::~Canvas() {
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

// SOURCE replaces each pixel, alpha included, instead of blending over it, so a half-transparent
// colour leaves the surface half transparent; restore brings back the earlier operator.
void Canvas::clear(Color c) {
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  setColor(cr_, c);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

// cairo_fill uses up the path, so the next drawing starts from an empty path.
void Canvas::fillRect(double x, double y, double w, double h, Color c) {
  setColor(cr_, c);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
}

void Canvas::strokeRect(double x, double y, double w, double h, double lineWidth, Color c) {
  setColor(cr_, c);
  cairo_set_line_width(cr_, lineWidth);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_stroke(cr_);
}

// The unit circle is scaled to the box inside save and restore. The path keeps its ellipse shape
// after restore, while the fill happens under the caller's transformation.
void Canvas::fillEllipse(double x, double y, double w, double h, Color c) {
  if (w <= 0 || h <= 0) return;
  cairo_save(cr_);
  cairo_translate(cr_, x + w / 2, y + h / 2);
  cairo_scale(cr_, w / 2, h / 2);
  cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr_);
  setColor(cr_, c);
  cairo_fill(cr_);
}

void Canvas::strokeLine(double x0, double y0, double x1, double y1, double lineWidth, Color c) {
  setColor(cr_, c);
  cairo_set_line_width(cr_, lineWidth);
  cairo_move_to(cr_, x0, y0);
  cairo_line_to(cr_, x1, y1);
  cairo_stroke(cr_);
}

// Static, so it lays the text out on a throwaway 1x1 surface: pango needs a cairo context for font
// metrics but no pixels. Sizes are whole pixels.
TextSize Canvas::measureText(const std::string& utf8, const Font& font, double maxWidth) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = makeLayout(cr, utf8, font, maxWidth, TextAlignment::Left);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return {static_cast<double>(w), static_cast<double>(h)};
}

// For example, TruncateTail with a maxWidth of 100 measures at most one line, no wider than 100.
TextSize Canvas::measureText(const std::string& utf8, const Font& font, double maxWidth, const TextLayout& l) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = makeLayout(cr, utf8, font, maxWidth, l.align, l.wrap, l.maxLines);
  int w = 0, h = 0;
  pango_layout_get_pixel_size(layout, &w, &h);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return {static_cast<double>(w), static_cast<double>(h)};
}

// The box is clipped first and the layout's top-left corner placed at (x, y). Lines that run past
// h are still laid out but cut off by the clip, and restore removes the clip again.
void Canvas::drawText(const std::string& utf8, double x, double y, double w, double h, const Font& font, Color c,
                      const TextLayout& l) {
  cairo_save(cr_);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_clip(cr_);
  PangoLayout* layout = makeLayout(cr_, utf8, font, w, l.align, l.wrap, l.maxLines);
  setColor(cr_, c);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
  g_object_unref(layout);
  cairo_restore(cr_);
}

void Canvas::drawText(const std::string& utf8, double x, double y, double w, double h, const Font& font, Color c,
                      TextAlignment align) {
  cairo_save(cr_);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_clip(cr_);
  PangoLayout* layout = makeLayout(cr_, utf8, font, w, align);
  setColor(cr_, c);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
  g_object_unref(layout);
  cairo_restore(cr_);
}

void Canvas::drawImage(const Image& image, double x, double y, double w, double h) {
  drawImagePart(image, 0, 0, image.width, image.height, x, y, w, h);
}

void Canvas::drawImagePart(const Image& image, double sx, double sy, double sw, double sh, double x, double y,
                           double w, double h) {
  // An empty picture, or a box or source part with no area, draws nothing.
  if (image.empty() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0) return;
  // The copy is premultiplied because ARGB32 surfaces hold premultiplied colour; a picture that is
  // already premultiplied is left as it is.
  Image pm = image;
  pm.premultiply();
  cairo_surface_t* src = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pm.width, pm.height);
  // The surface is flushed before its memory is written directly and marked dirty afterwards, so
  // cairo sees the new pixels.
  cairo_surface_flush(src);
  unsigned char* data = cairo_image_surface_get_data(src);
  const int stride = cairo_image_surface_get_stride(src);
  for (int yy = 0; yy < pm.height; ++yy) {
    auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(yy) * stride);
    for (int xx = 0; xx < pm.width; ++xx) {
      const uint8_t* p = pm.pixel(xx, yy);
      // Packs the R G B A bytes into one native 32-bit word with alpha in the top byte, as ARGB32
      // stores it.
      row[xx] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
  }
  cairo_surface_mark_dirty(src);
  cairo_save(cr_);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_clip(cr_);
  cairo_translate(cr_, x, y);
  // The clip is set before the transform, so it stays in the caller's units. The scale maps source
  // pixels onto the box: a part 10 pixels wide drawn 40 wide scales by 4, and the offset (-sx,
  // -sy) is in source pixels.
  cairo_scale(cr_, w / sw, h / sh);
  cairo_set_source_surface(cr_, src, -sx, -sy);
  // Stretched bar pictures must not fade at their edges.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_paint(cr_);
  cairo_restore(cr_);
  cairo_surface_destroy(src);
}

namespace {
// The radius is kept between 0 and half of each side: w 20, h 10 and r 8 give r 5. new_sub_path
// stops the path from joining an earlier point; the arcs run clockwise from the top-right corner.
void roundRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::max(0.0, std::min({r, w / 2, h / 2}));
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}
}  // namespace

void Canvas::fillRoundRect(double x, double y, double w, double h, double radius, Color c) {
  if (w <= 0 || h <= 0) return;
  roundRectPath(cr_, x, y, w, h, radius);
  setColor(cr_, c);
  cairo_fill(cr_);
}

void Canvas::strokeRoundRect(double x, double y, double w, double h, double radius, double lineWidth, Color c) {
  if (w <= 0 || h <= 0) return;
  roundRectPath(cr_, x, y, w, h, radius);
  setColor(cr_, c);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
}

// xy must hold 2 * points values; fewer than three points enclose no area and draw nothing.
void Canvas::fillPolygon(const double* xy, int points, Color c) {
  if (points < 3) return;
  cairo_move_to(cr_, xy[0], xy[1]);
  for (int i = 1; i < points; ++i) cairo_line_to(cr_, xy[2 * i], xy[2 * i + 1]);
  cairo_close_path(cr_);
  setColor(cr_, c);
  cairo_fill(cr_);
}

void Canvas::save() { cairo_save(cr_); }
void Canvas::restore() { cairo_restore(cr_); }
void Canvas::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void Canvas::scale(double sx, double sy) { cairo_scale(cr_, sx, sy); }
void Canvas::rotate(double radians) { cairo_rotate(cr_, radians); }

// cairo_clip only narrows the clip, which lasts until an enclosing restore.
void Canvas::clipRect(double x, double y, double w, double h) {
  cairo_rectangle(cr_, x, y, w, h);
  cairo_clip(cr_);
}

// CLEAR zeroes colour and alpha inside the rectangle whatever the source is.
void Canvas::clearRect(double x, double y, double w, double h) {
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
  cairo_rectangle(cr_, x, y, w, h);
  cairo_fill(cr_);
  cairo_restore(cr_);
}

// Flushing pushes drawing still pending in cairo into the memory read below. The bytes of each
// word are copied as they are, so the result stays premultiplied.
Image Canvas::toImage() const {
  cairo_surface_flush(surface_);
  Image out(width_, height_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < height_; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      uint8_t* p = out.pixel(x, y);
      p[0] = static_cast<uint8_t>(row[x] >> 16);
      p[1] = static_cast<uint8_t>(row[x] >> 8);
      p[2] = static_cast<uint8_t>(row[x]);
      p[3] = static_cast<uint8_t>(row[x] >> 24);
    }
  }
  out.hasAlpha = true;
  out.premultiplied = true;
  return out;
}

}  // namespace platform
