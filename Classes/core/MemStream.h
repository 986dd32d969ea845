#pragma once
// A read-only stdio stream over a caller's byte buffer, so blob decoders can use ordinary reads.
// The buffer is neither copied nor owned and must outlive the stream.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sys/types.h>

struct memstream {
  uint32_t pos;
  uint32_t size;
  uint8_t* buf;
};

// The mode is ignored; callers pass "rb". Buffers above 4 GiB are refused (null).
FILE* velkor_fmemopen(void* buf, size_t size, const char* mode);

ssize_t memstream_read(void* cookie, char* dest, size_t n);
ssize_t memstream_write(void* cookie, const char* src, size_t n);
int memstream_seek(void* cookie, off64_t* offset, int whence);
int memstream_close(void* cookie);
