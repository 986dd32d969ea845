/*
 * Exposes a caller's byte buffer as a stdio FILE through fopencookie. A heap memstream tracks the
 * position and size, and the callbacks copy or move only within [0, size]. Closing the FILE
 * deletes the memstream but never the buffer.
 */
#include "core/MemStream.h"

#include <cstring>
#include <limits>
#include <new>

ssize_t memstream_read(void* cookie, char* dest, size_t n) {
  auto* ms = static_cast<memstream*>(cookie);
  if (static_cast<ssize_t>(n) < 0) return -1;
  size_t left = ms->size - ms->pos;
  // Clamps to what remains. With size 10, pos 7 and n 5, count is 3 and pos becomes 10; later
  // reads return 0, which stdio takes as end of file.
  size_t count = n < left ? n : left;
  if (count) std::memcpy(dest, ms->buf + ms->pos, count);
  ms->pos += static_cast<uint32_t>(count);
  return static_cast<ssize_t>(count);
}

ssize_t memstream_write(void* cookie, const char* src, size_t n) {
  auto* ms = static_cast<memstream*>(cookie);
  if (static_cast<ssize_t>(n) < 0) return -1;
  size_t left = ms->size - ms->pos;
  size_t count = n < left ? n : left;
  if (count) std::memcpy(ms->buf + ms->pos, src, count);
  ms->pos += static_cast<uint32_t>(count);
  return static_cast<ssize_t>(count);
}

int memstream_seek(void* cookie, off64_t* offset, int whence) {
  auto* ms = static_cast<memstream*>(cookie);
  int64_t base;
  switch (whence) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = ms->pos; break;
    case SEEK_END: base = ms->size; break;
    default: return -1;
  }
  int64_t target = base + *offset;
  if (target < 0 || target > static_cast<int64_t>(ms->size)) return -1;
  ms->pos = static_cast<uint32_t>(target);
  *offset = target;
  return 0;
}

int memstream_close(void* cookie) {
  delete static_cast<memstream*>(cookie);
  return 0;
}

FILE* velkor_fmemopen(void* buf, size_t size, const char* mode) {
  (void)mode;
  // pos and size are 32-bit fields, so a larger size would be cut short by the cast below.
  if (size > std::numeric_limits<uint32_t>::max()) return nullptr;
  auto* ms = new (std::nothrow) memstream{0, static_cast<uint32_t>(size), static_cast<uint8_t*>(buf)};
  if (!ms) return nullptr;
  cookie_io_functions_t io{memstream_read, memstream_write, memstream_seek, memstream_close};
  FILE* f = fopencookie(ms, "r", io);
  // Without a FILE, memstream_close will never run, so the cookie is freed here.
  if (!f) delete ms;
  return f;
}
