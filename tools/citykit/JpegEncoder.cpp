/*
 * Encodes an Image as a baseline JPEG held in memory with libjpeg. Each scanline is packed from
 * the first three bytes of every pixel into an RGB row. The library's output buffer is copied into
 * the returned string and then freed.
 */
#include "citykit/JpegEncoder.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace citykit {

std::string encodeJpeg(const platform::Image& img, int quality) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  // The standard libjpeg error manager exits the process on a fatal error instead of returning to
  // the caller.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(img.width);
  c.image_height = static_cast<JDIMENSION>(img.height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  // TRUE forces baseline-compatible quantisation tables.
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<unsigned char> row(static_cast<size_t>(img.width) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < img.width; ++x) {
      const uint8_t* p = img.pixel(x, static_cast<int>(c.next_scanline));
      row[static_cast<size_t>(x) * 3] = p[0];
      row[static_cast<size_t>(x) * 3 + 1] = p[1];
      row[static_cast<size_t>(x) * 3 + 2] = p[2];
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  // out and size are final only after jpeg_finish_compress; the buffer grown by jpeg_mem_dest must
  // be released by the caller with free.
  std::string bytes(reinterpret_cast<const char*>(out), size);
  jpeg_destroy_compress(&c);
  std::free(out);
  return bytes;
}

}  // namespace citykit
