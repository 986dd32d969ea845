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
  // Draws a text into the box (x, y, w, h), wrapped at w and aligned inside it, from the top.
  void drawText(const std::string& utf8, double x, double y, double w, double h, const Font& font, Color c,
                TextAlignment align = TextAlignment::Left);
  // Draws a picture stretched over the box.
  void drawImage(const Image& image, double x, double y, double w, double h);

  // The surface as premultiplied RGBA, top row first.
  Image toImage() const;

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

}  // namespace platform
