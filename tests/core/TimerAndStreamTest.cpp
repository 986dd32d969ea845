/*
 * Tests two helpers. The first is a Timer whose readings each give the seconds since the previous
 * reading. The second is a read-only FILE* over a memory buffer, made by velkor_fmemopen, whose
 * raw memstream callbacks report bad requests with -1. It checks that reads stop at the buffer's
 * end, that an empty buffer is at end of file at once, and that a seek the stream refuses leaves
 * the position where it was.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/MemStream.h"
#include "core/Timer.h"

TEST(Timer, ReadingsMeasureTheIntervalSinceThePreviousReading) {
  Timer t;
  // One tick is one nanosecond.
  EXPECT_EQ(t.ticksPerSecond, 1000000000u);
  EXPECT_FALSE(t.running);
  t.Start();
  EXPECT_TRUE(t.running);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  float first = t.GetElapsedSeconds();
  // Taken right after the first reading, this one measures only the gap between the two. That it
  // stays under 0.05 while the first is about 0.2 shows that each reading starts a new interval.
  float second = t.GetElapsedSeconds();
  EXPECT_GE(first, 0.19f);
  EXPECT_LT(first, 1.0f);  // generous: a loaded machine may stall, but not for seconds
  EXPECT_LT(second, 0.05f);
}

TEST(MemStream, ReadsStopAtTheEndOfTheBuffer) {
  unsigned char data[5] = {1, 2, 3, 4, 5};
  FILE* f = velkor_fmemopen(data, sizeof data, "rb");
  ASSERT_NE(f, nullptr);
  unsigned char out[8] = {};
  // Asking for 8 bytes from a 5-byte buffer returns the 5 that exist. The next read returns 0 and
  // sets the end-of-file flag.
  EXPECT_EQ(fread(out, 1, 8, f), 5u);
  EXPECT_EQ(out[4], 5);
  EXPECT_EQ(fread(out, 1, 8, f), 0u);
  EXPECT_TRUE(feof(f));
  fclose(f);
}

TEST(MemStream, EmptyBufferIsAtEndOfFileAtOnce) {
  unsigned char dummy = 0;
  FILE* f = velkor_fmemopen(&dummy, 0, "rb");
  ASSERT_NE(f, nullptr);
  unsigned char out[1];
  EXPECT_EQ(fread(out, 1, 1, f), 0u);
  EXPECT_TRUE(feof(f));
  fclose(f);
}

TEST(MemStream, FailedSeekKeepsThePosition) {
  unsigned char data[4] = {10, 20, 30, 40};
  FILE* f = velkor_fmemopen(data, sizeof data, "rb");
  ASSERT_NE(f, nullptr);
  unsigned char b = 0;
  ASSERT_EQ(fread(&b, 1, 1, f), 1u);
  ASSERT_EQ(fread(&b, 1, 1, f), 1u);
  EXPECT_EQ(b, 20);
  EXPECT_NE(fseek(f, 5, SEEK_SET), 0);  // one byte past the end
  // The position is still 2, after the two reads, so the refused seek to 5 moved nothing.
  ASSERT_EQ(fread(&b, 1, 1, f), 1u);
  EXPECT_EQ(b, 30);  // still reading where it was
  EXPECT_EQ(fseek(f, 0, SEEK_SET), 0);
  ASSERT_EQ(fread(&b, 1, 1, f), 1u);
  EXPECT_EQ(b, 10);
  // Offset -1 from the end lands on the last byte, index 3.
  EXPECT_EQ(fseek(f, -1, SEEK_END), 0);
  ASSERT_EQ(fread(&b, 1, 1, f), 1u);
  EXPECT_EQ(b, 40);
  fclose(f);
}

TEST(MemStream, RawCallbacksFollowTheStreamRules) {
  unsigned char data[3] = {7, 8, 9};
  // The stream starts at position 0 over the three bytes of data.
  auto* ms = new memstream{0, 3, data};
  char out[4];
  // A length of size_t(-1) is refused with -1 rather than read as a huge request.
  EXPECT_EQ(memstream_read(ms, out, static_cast<size_t>(-1)), -1);
  off64_t off = 4;
  EXPECT_EQ(memstream_seek(ms, &off, SEEK_SET), -1);
  EXPECT_EQ(ms->pos, 0u);
  off = 3;
  // Seeking to exactly the size is allowed, unlike 4 above. A read from there returns 0 bytes, the
  // end-of-stream result.
  EXPECT_EQ(memstream_seek(ms, &off, SEEK_SET), 0);
  EXPECT_EQ(memstream_read(ms, out, 4), 0);
  off = 0;
  // 7 is none of SEEK_SET, SEEK_CUR or SEEK_END, so the origin is refused.
  EXPECT_EQ(memstream_seek(ms, &off, 7), -1);
  EXPECT_EQ(memstream_close(ms), 0);
}
