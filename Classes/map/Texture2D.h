#pragma once
// One GL texture made from a picture, raw texels or a text: sides rounded up to powers of two (at
// most 1024), the picture in the top-left part (maxS, maxT tell how much), drawn as a quad.

#include <GLES/gl.h>

#include <memory>
#include <string>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

enum Texture2DPixelFormat {
  kTexture2DPixelFormat_RGBA8888 = 1,
  kTexture2DPixelFormat_RGB565 = 2,
  kTexture2DPixelFormat_A8 = 3,
  kTexture2DPixelFormat_RGBA4444 = 4,
  kTexture2DPixelFormat_RGB5A1 = 5,
};

struct ccTexParams {
  GLuint minFilter;
  GLuint magFilter;
  GLuint wrapS;
  GLuint wrapT;
};

class Texture2D {
 public:
  static constexpr unsigned kMaxTextureSize = 1024;

  // Nothing for a missing picture, or one that would need a side above kMaxTextureSize (reported).
  static std::unique_ptr<Texture2D> initWithImage(const platform::Image* image);
  // Texels already in `pixelFormat`; pixelsWide and pixelsHigh are powers of two. Nothing for an
  // unknown format or a size that is no power of two or above the limit.
  static std::unique_ptr<Texture2D> initWithData(const void* data, int pixelFormat, unsigned pixelsWide,
                                                 unsigned pixelsHigh, platform::Size contentSize);
  // An alpha-only texture of the text laid out in a box of `dimensions` (white where the glyphs are).
  static std::unique_ptr<Texture2D> initWithString(const std::string& text, platform::Size dimensions,
                                                   platform::TextAlignment alignment, const std::string& fontName,
                                                   float fontSize);
  // The application's image resource of that name ("flag.png"); nothing when it is missing.
  static std::unique_ptr<Texture2D> fromResource(const std::string& name);

  ~Texture2D();
  Texture2D(const Texture2D&) = delete;
  Texture2D& operator=(const Texture2D&) = delete;

  static int defaultAlphaPixelFormat();
  static void setDefaultAlphaPixelFormat(int format);

  GLuint name() const { return _name; }
  platform::Size contentSize() const { return _size; }
  unsigned pixelsWide() const { return _width; }
  unsigned pixelsHigh() const { return _height; }
  int pixelFormat() const { return _format; }
  float maxS() const { return _maxS; }
  float maxT() const { return _maxT; }
  void setMaxS(float s) { _maxS = s; }
  void setMaxT(float t) { _maxT = t; }
  bool hasPremultipliedAlpha() const { return _hasPremultipliedAlpha; }

  // The caller enables texturing, the vertex and texture-coordinate arrays and the blend.
  void drawAtPoint(platform::Point p, float scale = 1.0f) const;
  void drawInRect(platform::Rect r) const;

  void setTexParameters(const ccTexParams* params);
  void setAntiAliasTexParameters();
  void setAliasTexParameters();

 private:
  Texture2D() = default;

  GLuint _name = 0;
  platform::Size _size;
  unsigned _width = 0, _height = 0;
  int _format = 0;
  float _maxS = 0, _maxT = 0;
  bool _hasPremultipliedAlpha = false;
};
