/*
 * Makes GL textures from raw texels, images, text and resources, and draws them as textured quads.
 * Each texture has power-of-two sides no larger than kMaxTextureSize. The picture sits at texel
 * origin, and maxS/maxT are the fractions of each side it covers, which the draw calls and
 * callers' texture matrices use. initWithImage and initWithString fill a zero-padded RGBA buffer,
 * convert it to the chosen texel format and pass it to initWithData, the only place that uploads.
 * The default alpha format is a process-wide setting, read each time an image becomes a texture.
 */
#include "map/Texture2D.h"

#include <cstring>
#include <vector>

#include "platform/base/Log.h"
#include "platform/graphics/Resources.h"

namespace {

int gDefaultAlphaPixelFormat = kTexture2DPixelFormat_RGBA8888;

// Returns the smallest power of two not below v, 1 for 0, and stops at 2^30. Example: 300 gives
// 512, and 512 stays 512.
unsigned nextPowerOfTwo(unsigned v) {
  unsigned p = 1;
  while (p < v && p < (1u << 30)) p <<= 1;
  return p;
}

// v & (v - 1) clears the lowest set bit, so it is zero only for powers of two; 0 is excluded
// separately.
bool isPowerOfTwo(unsigned v) { return v != 0 && (v & (v - 1)) == 0; }

struct FormatInfo {
  GLenum format, type;
};

bool formatInfo(int pixelFormat, FormatInfo* out) {
  switch (pixelFormat) {
    case kTexture2DPixelFormat_RGBA8888: *out = {GL_RGBA, GL_UNSIGNED_BYTE}; return true;
    case kTexture2DPixelFormat_RGB565: *out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5}; return true;
    case kTexture2DPixelFormat_A8: *out = {GL_ALPHA, GL_UNSIGNED_BYTE}; return true;
    case kTexture2DPixelFormat_RGBA4444: *out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4}; return true;
    case kTexture2DPixelFormat_RGB5A1: *out = {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1}; return true;
    default: return false;
  }
}

// Converts a premultiplied RGBA buffer of w x h into the texels of `format`.
std::vector<uint8_t> convert(const std::vector<uint8_t>& rgba, size_t count, int format) {
  std::vector<uint8_t> out;
  if (format == kTexture2DPixelFormat_RGBA8888) return rgba;
  if (format == kTexture2DPixelFormat_A8) {
    out.resize(count);
    for (size_t i = 0; i < count; ++i) out[i] = rgba[i * 4 + 3];
    return out;
  }
  out.resize(count * 2);
  // The 16-bit texels are stored in native byte order, the order GL reads for these packed types.
  auto* px16 = reinterpret_cast<uint16_t*>(out.data());
  for (size_t i = 0; i < count; ++i) {
    const unsigned R = rgba[i * 4], G = rgba[i * 4 + 1], B = rgba[i * 4 + 2], A = rgba[i * 4 + 3];
    uint16_t v = 0;
    if (format == kTexture2DPixelFormat_RGB565) v = static_cast<uint16_t>((R >> 3) << 11 | (G >> 2) << 5 | (B >> 3));
    if (format == kTexture2DPixelFormat_RGBA4444)
      v = static_cast<uint16_t>((R >> 4) << 12 | (G >> 4) << 8 | (B >> 4) << 4 | (A >> 4));
    if (format == kTexture2DPixelFormat_RGB5A1)
      v = static_cast<uint16_t>((R >> 3) << 11 | (G >> 3) << 6 | (B >> 3) << 1 | (A >> 7));
    px16[i] = v;
  }
  return out;
}

}  // namespace

int Texture2D::defaultAlphaPixelFormat() { return gDefaultAlphaPixelFormat; }
void Texture2D::setDefaultAlphaPixelFormat(int format) { gDefaultAlphaPixelFormat = format; }

std::unique_ptr<Texture2D> Texture2D::initWithData(const void* data, int pixelFormat, unsigned pixelsWide,
                                                   unsigned pixelsHigh, platform::Size contentSize) {
  FormatInfo info;
  // A bad format or size is logged and gives null before any GL texture is generated.
  if (!formatInfo(pixelFormat, &info)) {
    platform::Log("Texture2D: invalid pixel format %d", pixelFormat);
    return nullptr;
  }
  if (!isPowerOfTwo(pixelsWide) || !isPowerOfTwo(pixelsHigh) || pixelsWide > kMaxTextureSize ||
      pixelsHigh > kMaxTextureSize) {
    platform::Log("Texture2D: a texture of %u x %u cannot be made", pixelsWide, pixelsHigh);
    return nullptr;
  }
  std::unique_ptr<Texture2D> t(new Texture2D());
  glGenTextures(1, &t->_name);
  glBindTexture(GL_TEXTURE_2D, t->_name);
  t->setAntiAliasTexParameters();
  // Rows are tightly packed (for example A8 rows of odd width), so the unpack alignment is set to
  // 1 before the upload.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.format), static_cast<GLsizei>(pixelsWide),
               static_cast<GLsizei>(pixelsHigh), 0, info.format, info.type, data);
  t->_size = contentSize;
  t->_width = pixelsWide;
  t->_height = pixelsHigh;
  t->_format = pixelFormat;
  // Example: a 300 x 200 picture in a 512 x 256 texture gives maxS 0.586 and maxT 0.781.
  t->_maxS = contentSize.width / static_cast<float>(pixelsWide);
  t->_maxT = contentSize.height / static_cast<float>(pixelsHigh);
  // initWithImage sets this flag again after a successful upload.
  t->_hasPremultipliedAlpha = false;
  return t;
}

std::unique_ptr<Texture2D> Texture2D::initWithImage(const platform::Image* image) {
  if (!image || image->empty() || image->pixels.size() != static_cast<size_t>(image->width) * image->height * 4)
    return nullptr;
  // A picture with alpha, or with 8 or more bits per component, takes the process default; any
  // other picture takes RGB565.
  const int format = (image->hasAlpha || image->bitsPerComponent >= 8) ? gDefaultAlphaPixelFormat
                                                                       : kTexture2DPixelFormat_RGB565;
  FormatInfo info;
  if (!formatInfo(format, &info)) {
    platform::Log("Invalid pixel format");
    return nullptr;
  }
  const unsigned w0 = static_cast<unsigned>(image->width), h0 = static_cast<unsigned>(image->height);
  const unsigned w = nextPowerOfTwo(w0), h = nextPowerOfTwo(h0);
  if (w > kMaxTextureSize || h > kMaxTextureSize) {
    // Refused rather than uploaded: a driver may not take it, and the caller's picture is wrong anyway.
    platform::Log("Image is bigger than the supported %d x %d", kMaxTextureSize, kMaxTextureSize);
    return nullptr;
  }
  // The image is premultiplied on a copy, so the caller's image is left unchanged.
  platform::Image pm = *image;
  pm.premultiply();
  std::vector<uint8_t> buffer(static_cast<size_t>(w) * h * 4, 0);
  // Each source row goes to the start of a w-wide row; the padding to the right and below stays
  // zero, which is transparent.
  for (unsigned y = 0; y < h0; ++y)
    std::memcpy(&buffer[static_cast<size_t>(y) * w * 4], pm.pixel(0, static_cast<int>(y)), static_cast<size_t>(w0) * 4);
  std::vector<uint8_t> texels = convert(buffer, static_cast<size_t>(w) * h, format);
  auto t = initWithData(texels.data(), format, w, h, {static_cast<float>(w0), static_cast<float>(h0)});
  if (t) t->_hasPremultipliedAlpha = image->hasAlpha;
  return t;
}

std::unique_ptr<Texture2D> Texture2D::initWithString(const std::string& text, platform::Size dimensions,
                                                     platform::TextAlignment alignment, const std::string& fontName,
                                                     float fontSize) {
  const int w0 = static_cast<int>(dimensions.width), h0 = static_cast<int>(dimensions.height);
  // A non-positive width or height gives no texture.
  if (w0 <= 0 || h0 <= 0) return nullptr;
  const unsigned w = nextPowerOfTwo(static_cast<unsigned>(w0)), h = nextPowerOfTwo(static_cast<unsigned>(h0));
  if (w > kMaxTextureSize || h > kMaxTextureSize) {
    platform::Log("Image is bigger than the supported %d x %d", kMaxTextureSize, kMaxTextureSize);
    return nullptr;
  }
  platform::Canvas canvas(static_cast<int>(w), static_cast<int>(h));
  platform::Font font;
  if (!fontName.empty()) font.family = fontName;
  font.size = fontSize;
  // Text is drawn in white within the requested w0 x h0 box of the padded canvas, and only its
  // alpha is kept.
  canvas.drawText(text, 0, 0, static_cast<double>(w0), static_cast<double>(h0), font, {1, 1, 1, 1}, alignment);
  platform::Image img = canvas.toImage();
  std::vector<uint8_t> alpha = convert(img.pixels, static_cast<size_t>(w) * h, kTexture2DPixelFormat_A8);
  // contentSize keeps the requested dimensions, fractions included, so maxS/maxT match the size
  // asked for.
  return initWithData(alpha.data(), kTexture2DPixelFormat_A8, w, h, dimensions);
}

std::unique_ptr<Texture2D> Texture2D::fromResource(const std::string& name) {
  auto img = platform::loadResourceImage(name);
  if (!img) {
    platform::Log("Texture2D: no image resource %s", name.c_str());
    return nullptr;
  }
  return initWithImage(&*img);
}

Texture2D::~Texture2D() {
  // A _name of 0 means no GL texture was generated, so there is nothing to delete.
  if (_name) glDeleteTextures(1, &_name);
}

// The quad is centred on p, with the picture's own size (texture size times maxS/maxT) times
// scale. Corners go lower-left, lower-right, upper-left, upper-right for the strip. The caller
// must have vertex and texture-coordinate arrays enabled.
void Texture2D::drawAtPoint(platform::Point p, float scale) const {
  const GLfloat coordinates[] = {0, 0, _maxS, 0, 0, _maxT, _maxS, _maxT};
  const GLfloat W = static_cast<float>(_width) * _maxS * scale, H = static_cast<float>(_height) * _maxT * scale;
  const GLfloat vertices[] = {p.x - W / 2, p.y - H / 2, p.x + W / 2, p.y - H / 2,
                              p.x - W / 2, p.y + H / 2, p.x + W / 2, p.y + H / 2};
  glBindTexture(GL_TEXTURE_2D, _name);
  glVertexPointer(2, GL_FLOAT, 0, vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Texture2D::drawInRect(platform::Rect r) const {
  const GLfloat coordinates[] = {0, 0, _maxS, 0, 0, _maxT, _maxS, _maxT};
  const float x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
  const GLfloat vertices[] = {x, y, x + w, y, x, y + h, x + w, y + h};
  glBindTexture(GL_TEXTURE_2D, _name);
  glVertexPointer(2, GL_FLOAT, 0, vertices);
  glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void Texture2D::setTexParameters(const ccTexParams* params) {
  // The texture is bound first because glTexParameteri acts on the bound texture; it stays bound
  // afterwards.
  glBindTexture(GL_TEXTURE_2D, _name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(params->minFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(params->magFilter));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLint>(params->wrapS));
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLint>(params->wrapT));
}

void Texture2D::setAntiAliasTexParameters() {
  const ccTexParams p = {GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
  setTexParameters(&p);
}

void Texture2D::setAliasTexParameters() {
  const ccTexParams p = {GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE};
  setTexParameters(&p);
}
