#include "platform/graphics/Image.h"

#include <png.h>
// jpeglib.h needs FILE and size_t declared first.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>

#include "platform/base/Files.h"

namespace platform {

Image::Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

namespace {

bool sideOk(long w, long h) { return w > 0 && h > 0 && w <= Image::kMaxSide && h <= Image::kMaxSide; }

// The 8-bit value that shows a linear light of i / 65535. libpng's own 8-bit output encodes with a
// power of 2.2 and so does this, so that a 16-bit picture reads the same whichever way it went.
const std::vector<uint8_t>& linearTo8() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> t(65536);
    for (size_t i = 0; i < t.size(); ++i)
      t[i] = static_cast<uint8_t>(std::lround(255 * std::pow(i / 65535.0, 1 / 2.2)));
    return t;
  }();
  return table;
}

// libpng's simplified reader misplaces rows of an interlaced 16-bit picture when it narrows it to 8
// bits, and reads it right at 16: 16-bit pictures come as linear 16-bit RGBA, colour premultiplied by
// alpha, and are narrowed here.
bool finishRead16(png_image& img, Image& out) {
  img.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
  std::vector<uint16_t> wide(static_cast<size_t>(img.width) * img.height * 4);
  if (!png_image_finish_read(&img, nullptr, wide.data(), 0, nullptr)) return false;
  const auto& encode = linearTo8();
  for (size_t i = 0; i < wide.size(); i += 4) {
    const uint32_t a = wide[i + 3];
    for (int c = 0; c < 3; ++c) {
      const uint32_t straight = a ? std::min<uint32_t>(65535, (wide[i + c] * 65535u + a / 2) / a) : 0;
      out.pixels[i + c] = encode[straight];
    }
    out.pixels[i + 3] = static_cast<uint8_t>((a * 255 + 32767) / 65535);
  }
  return true;
}

std::optional<Image> decodePNG(std::string_view bytes) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return std::nullopt;
  if (!sideOk(img.width, img.height)) {
    png_image_free(&img);
    return std::nullopt;
  }
  const bool alpha = (img.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  const bool linear = (img.format & PNG_FORMAT_FLAG_LINEAR) != 0;
  // Without gAMA, sRGB or iCCP the 16-bit samples are taken as what the screen shows, as viewers
  // take them, not as linear light (libpng's default), which would show the picture too light.
  img.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  Image out(static_cast<int>(img.width), static_cast<int>(img.height));
  img.format = PNG_FORMAT_RGBA;
  if (!(linear ? finishRead16(img, out) : png_image_finish_read(&img, nullptr, out.pixels.data(), 0, nullptr))) {
    png_image_free(&img);
    return std::nullopt;
  }
  out.hasAlpha = alpha;
  out.bitsPerComponent = linear ? 16 : 8;
  out.premultiplied = false;
  out.premultiply();
  return out;
}

struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void jpegErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void jpegSilence(j_common_ptr) {}

// Kept apart from decodeJPEG so that no object with a destructor lives across the setjmp.
bool readJPEG(std::string_view bytes, Image& out) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegErrorExit;
  err.mgr.output_message = jpegSilence;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !sideOk(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&cinfo);
  out.width = static_cast<int>(cinfo.output_width);
  out.height = static_cast<int>(cinfo.output_height);
  out.pixels.assign(static_cast<size_t>(out.width) * out.height * 4, 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = out.pixels.data() + static_cast<size_t>(cinfo.output_scanline) * out.width * 4;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  // libjpeg pads a cut-off stream with grey and only warns: a partial picture is a damaged one.
  const bool whole = err.mgr.num_warnings == 0;
  jpeg_destroy_decompress(&cinfo);
  return whole;
}

std::optional<Image> decodeJPEG(std::string_view bytes) {
  Image out;
  if (!readJPEG(bytes, out)) return std::nullopt;
  out.hasAlpha = false;
  out.premultiplied = true;  // opaque: straight and premultiplied are the same
  out.bitsPerComponent = 8;
  return out;
}

}  // namespace

std::optional<Image> Image::decode(std::string_view bytes) {
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return decodePNG(bytes);
  if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
      static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
    return decodeJPEG(bytes);
  return std::nullopt;
}

std::optional<Image> Image::load(const std::string& path) {
  auto data = readFile(path);
  if (!data) return std::nullopt;
  return decode(*data);
}

void Image::premultiply() {
  if (premultiplied) return;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    unsigned a = pixels[i + 3];
    for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * a + 127) / 255);
  }
  premultiplied = true;
}

void Image::unpremultiply() {
  if (!premultiplied) return;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    unsigned a = pixels[i + 3];
    if (a == 0 || a == 255) continue;
    for (int c = 0; c < 3; ++c) {
      unsigned v = (pixels[i + c] * 255u + a / 2) / a;
      pixels[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
    }
  }
  premultiplied = false;
}

std::string Image::encodePNG() const {
  if (empty() || pixels.size() != static_cast<size_t>(width) * height * 4) return {};
  Image straight = *this;
  straight.unpremultiply();
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(width);
  img.height = static_cast<png_uint_32>(height);
  img.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&img, nullptr, &size, 0, straight.pixels.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&img, out.data(), &size, 0, straight.pixels.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

bool Image::writePNG(const std::string& path) const {
  std::string png = encodePNG();
  return !png.empty() && writeFileAtomic(path, png);
}

}  // namespace platform
