/*
 * Tests how platform::Value converts between its kinds. Text reads only the number at its start,
 * integers keep 64 bits, and numbers written as text read back as the same value. Doubles become
 * integers by truncating and clamping, and lookups on a missing key or on the wrong kind give null
 * or empty instead of failing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/base/Value.h"

using platform::Value;

// An integer read stops at a dot or an exponent, so "1e3" gives 1 but 1000.0 as a double. Hex, inf
// and nan read as 0. Out of range, int64 and int32 clamp, so "5000000000" gives INT32_MAX. "1e400"
// overflows the double to infinity while the integer reads stay 1.
TEST(Value, TextReadsItsLeadingNumber) {
  struct Case {
    const char* text;
    int64_t i64;
    int32_t i32;
    double d;
  };
  const Case cases[] = {
      {"42", 42, 42, 42.0},
      {"  -17abc", -17, -17, -17.0},
      {"+8", 8, 8, 8.0},
      {"3.75 руб", 3, 3, 3.75},
      {".5", 0, 0, 0.5},
      {"1e3", 1, 1, 1000.0},
      {"abc", 0, 0, 0.0},
      {"", 0, 0, 0.0},
      {"0x1F", 0, 0, 0.0},
      {"inf", 0, 0, 0.0},
      {"nan", 0, 0, 0.0},
      {"-", 0, 0, 0.0},
      {"5000000000", 5000000000LL, std::numeric_limits<int32_t>::max(), 5e9},
      {"-5000000000", -5000000000LL, std::numeric_limits<int32_t>::min(), -5e9},
      {"99999999999999999999", std::numeric_limits<int64_t>::max(), std::numeric_limits<int32_t>::max(), 1e20},
      {"1e400", 1, 1, INFINITY},
      {"1e-400", 1, 1, 0.0},
  };
  for (const auto& c : cases) {
    Value v(c.text);
    EXPECT_EQ(v.asInt64(), c.i64) << c.text;
    EXPECT_EQ(v.asInt(), c.i32) << c.text;
    EXPECT_EQ(v.asDouble(), c.d) << c.text;
  }
}

TEST(Value, IntegersKeepSixtyFourBitsAndReadAsThirtyTwo) {
  Value big(int64_t{5000000000});
  EXPECT_EQ(big.type(), Value::Type::Int);
  EXPECT_EQ(big.asInt64(), 5000000000);
  // Unlike text, an Int value wraps instead of clamping. 5000000000 minus 2^32 (4294967296) leaves
  // 705032704.
  EXPECT_EQ(big.asInt(), static_cast<int32_t>(5000000000LL & 0xFFFFFFFF));  // low 32 bits, as SQLite reads
  EXPECT_EQ(big.asDouble(), 5e9);
  EXPECT_EQ(big.asText(), "5000000000");
  EXPECT_EQ(Value(int64_t{-1}).asText(), "-1");
}

TEST(Value, NumbersToText) {
  EXPECT_EQ(Value(2.5).asText(), "2.5");
  EXPECT_EQ(Value(0.1).asText(), "0.1");
  EXPECT_EQ(Value(-3.0).asText(), "-3");
  EXPECT_EQ(Value(true).asText(), "1");
  // Null and bytes give empty text, and true gives "1".
  EXPECT_EQ(Value().asText(), "");
  EXPECT_EQ(Value(Value::Bytes{1, 2}).asText(), "");
  // Text written from a double reads back as the same double.
  for (double d : {0.1, 1.0 / 3.0, 1e-300, 123456789.123456789, -0.0}) EXPECT_EQ(Value(Value(d).asText()).asDouble(), d);
}

// Truncation goes toward zero, ±1e30 clamps to the int64 limits, and NaN gives 0.
TEST(Value, DoublesToIntegersTruncateAndClamp) {
  EXPECT_EQ(Value(2.9).asInt64(), 2);
  EXPECT_EQ(Value(-2.9).asInt64(), -2);
  EXPECT_EQ(Value(1e30).asInt64(), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Value(-1e30).asInt64(), std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Value(NAN).asInt64(), 0);
  EXPECT_TRUE(Value(0.5).asBool());
  EXPECT_FALSE(Value(0.0).asBool());
}

// Asking a number for a key gives null and its dict() is empty. Calling mutableArray() on a null
// Value makes it an array. text() on a number and bytes() on text are empty.
TEST(Value, ContainersAndLookups) {
  Value::Dict d;
  d["a"] = Value(1);
  d["s"] = Value("текст");
  Value v(d);
  EXPECT_EQ(v["a"].asInt(), 1);
  EXPECT_TRUE(v["missing"].isNull());
  EXPECT_TRUE(v.contains("s"));
  const Value number(3);
  EXPECT_TRUE(number["a"].isNull());
  EXPECT_TRUE(Value(3).dict().empty());
  Value arr;
  arr.mutableArray().resize(1);
  arr.mutableArray()[0] = Value(7);
  EXPECT_TRUE(arr.isArray());
  EXPECT_EQ(arr.array().size(), 1u);
  EXPECT_EQ(arr.array()[0].asInt(), 7);
  EXPECT_EQ(platform::lookup(d, "s").text(), "текст");
  EXPECT_TRUE(platform::lookup(d, "x").isNull());
  EXPECT_TRUE(Value("x").bytes().empty());
  EXPECT_EQ(Value(5).text(), "");
}
