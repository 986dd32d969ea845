#pragma once
// Drawing into pixels (text, rectangles, pictures) over cairo and pango with the DejaVu fonts: the
// stand-in for the platform's 2D drawing that texts-as-textures, generated images and views need.

#include <string>

#include "platform/graphics/Image.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace platform {

struct Color {
  double r = 0, g = 0, b = 0, a = 1;  // 0..1, straight alpha
};

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

struct Font {
  std::string family = "DejaVu Sans";
  double size = 12;  // pixels
  bool bold = false;
};

struct TextSize {
  double width = 0, height = 0;
};

// How a text is broken and cut when it does not fit its box.
enum class TextWrap { Word = 0, Char = 1, Clip = 2, TruncateHead = 3, TruncateTail = 4, TruncateMiddle = 5 };

struct TextLayout {
  TextAlignment align = TextAlignment::Left;
  TextWrap wrap = TextWrap::Word;
  int maxLines = 0;  // 0: as many as the box holds
};

class Canvas {
 public:
  // A transparent w x h surface; sides are clamped to 1..Image::kMaxSide.
  Canvas(int w, int h);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  void clear(Color c);
  void fillRect(double x, double y, double w, double h, Color c);
  void strokeRect(double x, double y, double w, double h, double lineWidth, Color c);
  void fillEllipse(double x, double y, double w, double h, Color c);
  void strokeLine(double x0, double y0, double x1, double y1, double lineWidth, Color c);

  // The laid-out size of a text, wrapped at maxWidth when it is above 0.
  static TextSize measureText(const std::string& utf8, const Font& font, double maxWidth = 0);
  // The laid-out size under a full layout (truncation, a line limit) inside maxWidth (0: unbounded).
  static TextSize measureText(const std::string& utf8, const Font& font, double maxWidth, const TextLayout& layout);
  // Draws a text into the box (x, y, w, h), wrapped at w and aligned inside it, from the top.
  void drawText(const std::string& utf8, double x, double y, double w, double h, const Font& font, Color c,
                TextAlignment align = TextAlignment::Left);
  // Draws a text into the box under a full layout: wrapping or truncation, a line limit.
  void drawText(const std::string& utf8, double x, double y, double w, double h, const Font& font, Color c,
                const TextLayout& layout);
  // Draws a picture stretched over the box.
  void drawImage(const Image& image, double x, double y, double w, double h);
  // Draws the part (sx, sy, sw, sh) of a picture, in its pixels, stretched over the box.
  void drawImagePart(const Image& image, double sx, double sy, double sw, double sh, double x, double y, double w,
                     double h);
  void fillRoundRect(double x, double y, double w, double h, double radius, Color c);
  void strokeRoundRect(double x, double y, double w, double h, double radius, double lineWidth, Color c);
  // Fills the closed polygon through the points (x0, y0, x1, y1, ...).
  void fillPolygon(const double* xy, int points, Color c);

  // The drawing state: transformation and clip, saved and restored in pairs.
  void save();
  void restore();
  void translate(double dx, double dy);
  void scale(double sx, double sy);
  void rotate(double radians);
  // Narrows the clip to the rectangle (in the current transformation).
  void clipRect(double x, double y, double w, double h);
  // Makes the rectangle transparent.
  void clearRect(double x, double y, double w, double h);

  // The surface as premultiplied RGBA, top row first.
  Image toImage() const;

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace platform
