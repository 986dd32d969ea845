/*
 * Checks the UTF-8 string helpers. It covers Cyrillic and Latin case mapping, including Ё and ß
 * widening to SS, Unicode white-space trimming, and counts in characters rather than bytes. It
 * also covers UTF-16 round trips and the small prefix, suffix, replace and printf-style format
 * helpers.
 */
#include <gtest/gtest.h>

#include "platform/base/Strings.h"

using namespace platform;

TEST(Strings, CaseOfCyrillicAndLatin) {
  struct Case {
    const char* in;
    const char* lower;
    const char* upper;
  };
  const Case cases[] = {
      {"Кафе РОМАШКА", "кафе ромашка", "КАФЕ РОМАШКА"},
      {"Ёлка ёж", "ёлка ёж", "ЁЛКА ЁЖ"},
      {"Straße", "straße", "STRASSE"},
      {"ул. Ленина, 5а", "ул. ленина, 5а", "УЛ. ЛЕНИНА, 5А"},
      {"", "", ""},
  };
  // Upper-casing ß gives two letters, so the output may be longer than the input.
  for (const auto& c : cases) {
    EXPECT_EQ(toLower(c.in), c.lower) << c.in;
    EXPECT_EQ(toUpper(c.in), c.upper) << c.in;
  }
  EXPECT_EQ(foldCase("КАФЕ"), foldCase("кафе"));
}

TEST(Strings, TrimRemovesUnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim("  \t\n кафе  бар \r\n"), "кафе  бар");
  EXPECT_EQ(trim("\xC2\xA0\xE2\x80\x83слово\xE3\x80\x80"), "слово");  // no-break, em and ideographic spaces
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("я"), "я");
}

TEST(Strings, LengthsCountCharactersNotBytes) {
  EXPECT_EQ(charLength("кафе"), 4u);
  EXPECT_EQ(charLength("abc"), 3u);
  EXPECT_EQ(charLength(""), 0u);
  // A character outside the Basic Multilingual Plane counts as one, just as ё does.
  EXPECT_EQ(charLength("😀ё"), 2u);
  EXPECT_EQ(prefixChars("Новосибирск", 4), "Ново");
  EXPECT_EQ(prefixChars("ab", 10), "ab");
  EXPECT_EQ(toUtf8(toUtf16("Ёлка 😀")), "Ёлка 😀");
  EXPECT_EQ(toUtf16("я").size(), 1u);
  // Outside the Basic Multilingual Plane a character takes a surrogate pair, two UTF-16 units.
  EXPECT_EQ(toUtf16("😀").size(), 2u);
}

TEST(Strings, SmallHelpers) {
  EXPECT_TRUE(startsWith("update/3", "update/"));
  EXPECT_FALSE(startsWith("up", "update"));
  EXPECT_TRUE(endsWith("city.db3", ".db3"));
  EXPECT_FALSE(endsWith("db3", ".db3"));
  EXPECT_EQ(replaceAll("a-b-c", "-", "--"), "a--b--c");
  // An empty search string leaves the text unchanged instead of inserting between characters.
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(format("%s.db3 %d", "город", 5), "город.db3 5");
  std::string longText(5000, 'x');
  // A 5000-byte result shows that format output is not capped at a small fixed size.
  EXPECT_EQ(format("%s", longText.c_str()).size(), 5000u);
}
