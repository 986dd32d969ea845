// The two Base64 codecs: the strict one of base64Binary values and the line-broken one of photo uploads.
#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "addition/API/Base64.h"
#include "addition/API/MBBase64.h"

namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(i * 7 + 3);
  return b;
}

TEST(Base64Strict, EncodesWithPaddingAndNoLineBreaks) {
  EXPECT_EQ(base64Encoding({}), "");
  EXPECT_EQ(base64Encoding(bytesOf("a")), "YQ==");
  EXPECT_EQ(base64Encoding(bytesOf("ab")), "YWI=");
  EXPECT_EQ(base64Encoding(bytesOf("abc")), "YWJj");
  std::string long49 = base64Encoding(counting(49));
  EXPECT_EQ(long49.size(), 68u);
  EXPECT_EQ(long49.find('\n'), std::string::npos);
}

TEST(Base64Strict, DecodesOrRefuses) {
  struct Row {
    const char* text;
    std::optional<std::string> bytes;
  };
  const Row rows[] = {
      {"YWJj", "abc"},
      {"", ""},
      {" YW\r\nJj\t", "abc"},     // white space is skipped
      {"YQ==", "a"},
      {"YWI", "ab"},              // a short tail without padding
      {"YQ", "a"},
      {"Y=W=J=j", "abc"},         // "=" is skipped wherever it is
      {"YWJjY", std::nullopt},    // a last group of one character
      {"YW*j", std::nullopt},     // a stray character
      {"YWJj\x80", std::nullopt},
  };
  for (const Row& row : rows) {
    auto got = dataWithBase64EncodedString(std::string_view(row.text));
    if (row.bytes) {
      ASSERT_TRUE(got) << row.text;
      EXPECT_EQ(*got, bytesOf(*row.bytes)) << row.text;
    } else {
      EXPECT_EQ(got, std::nullopt) << row.text;
    }
  }
  try {
    dataWithBase64EncodedString(std::nullopt);
    ADD_FAILURE() << "no exception for a missing text";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Error: String must not be nil");
  }
}

TEST(Base64Lined, BreaksEveryFortyEightBytesWithCrLf) {
  std::string full = base64EncodedString(counting(48));
  EXPECT_EQ(full.size(), 64u);
  EXPECT_EQ(full.find('\r'), std::string::npos);

  std::string more = base64EncodedString(counting(49));
  ASSERT_EQ(more.size(), 70u);
  EXPECT_EQ(more.substr(0, 64), full);
  EXPECT_EQ(more.substr(64, 2), "\r\n");
  EXPECT_EQ(more.substr(68), "==");

  std::string two = base64EncodedString(counting(96));
  ASSERT_EQ(two.size(), 130u);  // one break between the lines, none after the last
  EXPECT_EQ(two.substr(64, 2), "\r\n");
  EXPECT_NE(two.back(), '\n');
  EXPECT_EQ(base64EncodedString({}), "");
}

TEST(Base64Lined, LenientDecoderSkipsWhatIsNotInTheAlphabet) {
  struct Row {
    const char* text;
    std::string bytes;
  };
  const Row rows[] = {
      {"YWJj", "abc"},   {"YW*Jj", "abc"},  {"YWJjY", "abc"},  // a 1-character tail gives nothing
      {"YWJjYQ", "abca"}, {"YWJjYWI", "abcab"}, {"YQ==\r\n", "a"}, {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(dataFromBase64String(row.text), bytesOf(row.bytes)) << row.text;
}

TEST(Base64, BothCodecsRoundTripAnyBytes) {
  std::mt19937 rng(7);
  for (size_t n : {0u, 1u, 2u, 3u, 47u, 48u, 49u, 95u, 96u, 97u, 1000u}) {
    Bytes data(n);
    for (auto& b : data) b = uint8_t(rng());
    EXPECT_EQ(dataWithBase64EncodedString(std::string_view(base64Encoding(data))), data) << n;
    EXPECT_EQ(dataFromBase64String(base64EncodedString(data)), data) << n;
    // The lined form is also readable by the strict decoder, which skips the line breaks.
    EXPECT_EQ(dataWithBase64EncodedString(std::string_view(base64EncodedString(data))), data) << n;
  }
}

}  // namespace
