// ISO 8601 parsing and formatting with a fixed "today" and device zone.
#include <gtest/gtest.h>

#include "addition/API/ISO8601Date.h"
#include "platform/base/DeviceClock.h"

namespace {

// Every truncated form in the first table fills its missing year, month, week or day from this
// instant, so changing it changes most of the expected strings.
constexpr double kNow = 1284451509;  // 2010-09-14T08:05:09Z, a Tuesday

// Turns a parse result into its UTC text so each table row compares one string. A failed parse
// becomes "nil", which is why the expected column uses that word.
std::string parsed(const std::string& text, bool strict = false, char sep = ':') {
  auto date = dateWithString(text, strict, sep);
  return date ? ISO8601DateString(*date) : "nil";
}

// Under UTC a date without a zone is read as midnight UTC, so the expected texts need no offset
// arithmetic.
TEST(ISO8601Parse, EveryFormUnderUTC) {
  platform::ScopedDeviceClock clock(kNow, "UTC");
  struct Row {
    const char* text;
    bool strict;
    char sep;
    const char* expected;
  };
  // The same text can appear twice with strict toggled. For example, "2010-400" is read loosely by
  // rolling past 2010's 365 days: 400 - 365 = 35, the 35th day of 2011, which is 4 February.
  // Strict mode refuses it.
  const Row rows[] = {
      {"20100914", false, ':', "2010-09-14T00:00:00Z"},
      {"2010257", false, ':', "2010-09-14T00:00:00Z"},
      {"100914", false, ':', "2010-09-14T00:00:00Z"},
      {"2010", false, ':', "2010-01-01T00:00:00Z"},
      {"2010-09", false, ':', "2010-09-01T00:00:00Z"},
      {"2010-09-14", false, ':', "2010-09-14T00:00:00Z"},
      {"2010-257", false, ':', "2010-09-14T00:00:00Z"},
      {"2010-0914", false, ':', "2010-09-14T00:00:00Z"},
      {"2010-W37-2", false, ':', "2010-09-14T00:00:00Z"},
      {"2010W372", false, ':', "2010-09-14T00:00:00Z"},
      {"2010-W37", false, ':', "2010-09-13T00:00:00Z"},
      {"-1009", false, ':', "0010-09-01T00:00:00Z"},  // -YYMM: the year as it stands
      {"-1009-14", false, ':', "0010-09-14T00:00:00Z"},
      {"--0914", false, ':', "2010-09-14T00:00:00Z"},
      {"-257", false, ':', "2010-09-14T00:00:00Z"},
      {"--257", false, ':', "2010-09-14T00:00:00Z"},
      {"---257", false, ':', "nil"},
      {"---257", true, ':', "2010-09-14T00:00:00Z"},
      {"10-09-14", false, ':', "2010-09-14T00:00:00Z"},
      {"10-9", false, ':', "2010-09-01T00:00:00Z"},
      {"10-9", true, ':', "nil"},
      {"10-257", false, ':', "2010-09-14T00:00:00Z"},
      {"10-0914", false, ':', "2010-09-14T00:00:00Z"},
      {"10-W37-2", false, ':', "2010-09-14T00:00:00Z"},
      {"10W37-2", false, ':', "2010-09-14T00:00:00Z"},
      {"20", false, ':', "2010-01-01T00:00:00Z"},  // a century, with this year's last two digits
      {"-10", false, ':', "2010-01-01T00:00:00Z"},
      {"-10-09", false, ':', "2010-09-01T00:00:00Z"},
      {"--09", false, ':', "2010-09-01T00:00:00Z"},
      {"--09-14", false, ':', "2010-09-14T00:00:00Z"},
      {"---14", false, ':', "2010-09-14T00:00:00Z"},
      {"-0W37-2", true, ':', "2010-09-14T00:00:00Z"},  // -Y in strict mode: this decade
      {"-W37-2", false, ':', "2010-09-14T00:00:00Z"},
      {"-W-2", false, ':', "2010-09-14T00:00:00Z"},  // a day of this week
      {"--W-2", false, ':', "2010-09-14T00:00:00Z"},
      {"--W-2", true, ':', "nil"},
      {"2010-09-14T08:05:09Z", false, ':', "2010-09-14T08:05:09Z"},
      {"2010-09-14T08:05:09Z", true, ':', "2010-09-14T08:05:09Z"},
      {"2010-09-14 08:05:09", false, ':', "2010-09-14T08:05:09Z"},
      {"2010-09-14T08:05:09+03", false, ':', "2010-09-14T05:05:09Z"},
      {"2010-09-14T08:05:09-03:30", false, ':', "2010-09-14T11:35:09Z"},
      {"2010-09-14T08:05:09+0330", false, ':', "2010-09-14T04:35:09Z"},
      {"2010-09-14T08:05.5Z", false, ':', "2010-09-14T08:05:30Z"},  // fractional minutes give the seconds
      {"2010-09-14T08:05:09.75Z", false, ':', "2010-09-14T08:05:09Z"},
      {"2010-09-14T08.05.09Z", false, '.', "2010-09-14T08:05:09Z"},
      {"2010-09-14T08.05.09Z", true, '.', "2010-09-14T08:00:00Z"},  // strict keeps ":"
      {"T08:05:09Z", false, ':', "2010-09-14T08:05:09Z"},
      {"  2010-09-14", false, ':', "2010-09-14T00:00:00Z"},
      {" 2010-09-14", true, ':', "nil"},
      {"2010-400", false, ':', "2011-02-04T00:00:00Z"},
      {"2010-400", true, ':', "nil"},
      {"2008-366", true, ':', "2008-12-31T00:00:00Z"},
      {"2009-W01-1", false, ':', "2008-12-29T00:00:00Z"},
      {"2009-W53-7", false, ':', "2010-01-03T00:00:00Z"},
      {"abc", false, ':', "nil"},
      {"", false, ':', "nil"},
      {"123456789", false, ':', "nil"},  // longer than any form
      {"99999999999999999999999", false, ':', "nil"},
      {"12345", false, ':', "nil"},
      {"-20100914", false, ':', "nil"},
  };
  // The message carries the strict flag as well as the text, because several rows share a text and
  // differ only in mode.
  for (const Row& row : rows) {
    EXPECT_EQ(parsed(row.text, row.strict, row.sep), row.expected) << '"' << row.text << "\" strict " << row.strict;
  }
}

TEST(ISO8601Parse, DeviceZoneAndTodayComeFromTheClock) {
  // Moscow kept summer time (+4) in September 2010 and winter time (+3) in January.
  {
    platform::ScopedDeviceClock clock(kNow, "Europe/Moscow");
    // At +4, local midnight on 14 September is 20:00 UTC the day before.
    EXPECT_EQ(parsed("2010-09-14"), "2010-09-13T20:00:00Z");
    // At +3 in January, 12:00 local is 09:00 UTC.
    EXPECT_EQ(parsed("2010-01-15T12:00"), "2010-01-15T09:00:00Z");
    EXPECT_EQ(parsed("2010-09-14T08:05:09Z"), "2010-09-14T08:05:09Z");  // an explicit zone wins
  }
  // Late on 31 December in UTC it is already next year in Moscow: truncated forms take its year.
  const double newYearsEve = 1293834600;  // 2010-12-31T22:30:00Z
  {
    // In UTC this instant is still 2010, so the missing year is 2010.
    platform::ScopedDeviceClock clock(newYearsEve, "UTC");
    EXPECT_EQ(parsed("--0914"), "2010-09-14T00:00:00Z");
  }
  {
    platform::ScopedDeviceClock clock(newYearsEve, "Europe/Moscow");
    // In Moscow the same instant is 01:30 on 1 January 2011, so the year is 2011. The expected
    // value puts local midnight of 14 September at 20:00 UTC on the 13th.
    EXPECT_EQ(parsed("--0914"), "2011-09-13T20:00:00Z");
    // A bare time takes the device's today, 1 January 2011, and 10:00 at +3 is 07:00 UTC.
    EXPECT_EQ(parsed("T10:00"), "2011-01-01T07:00:00Z");
  }
}

TEST(ISO8601Parse, RangeCoversWhatWasRead) {
  platform::ScopedDeviceClock clock(kNow, "UTC");
  ISO8601Range range;
  // Loose mode skips the two leading spaces, so the range starts at 2. It spans only the ten
  // characters of the date, not the words after it.
  ASSERT_TRUE(dateWithString("  2010-09-14 and more", &range));
  EXPECT_EQ(range.location, 2u);
  EXPECT_EQ(range.length, 10u);
  // The timestamp is 20 characters, and the "!" after it is not counted.
  ASSERT_TRUE(dateWithString("2010-09-14T08:05:09Z!", false, ':', &range));
  EXPECT_EQ(range.location, 0u);
  EXPECT_EQ(range.length, 20u);
  // The range is seeded with non-zero values to show that a failed parse overwrites it rather than
  // leaving it as it was.
  range = {5, 5};
  // Strict mode refuses a leading space, so this parse fails.
  EXPECT_FALSE(dateWithString(" 2010-09-14", true, ':', &range));
  EXPECT_EQ(range.location, kISO8601NotFound);
  // The marker's value is pinned as well as its name, so a change to the constant shows here.
  EXPECT_EQ(range.location, 2147483647u);
  EXPECT_EQ(range.length, 0u);
}

// The rows straddle year ends, where the week year differs from the calendar year. For example, 29
// December 2008 is weekday 1 of week 1 of 2009, and 3 January 2010 is weekday 7 of week 53 of
// 2009.
TEST(ISO8601Format, CalendarOrdinalAndWeekFormsAroundYearEnds) {
  struct Row {
    const char* date;  // midnight UTC
    const char* ordinal;
    const char* week;
  };
  const Row rows[] = {
      {"2008-12-29", "2008-364", "2009-W01-01"}, {"2010-01-03", "2010-003", "2009-W53-07"},
      {"2005-01-01", "2005-001", "2004-W53-06"}, {"2007-12-31", "2007-365", "2008-W01-01"},
      {"2010-09-14", "2010-257", "2010-W37-02"}, {"2009-12-31", "2009-365", "2009-W53-04"},
      {"2012-01-01", "2012-001", "2011-W52-07"},
  };
  platform::ScopedDeviceClock clock(kNow, "Europe/Moscow");  // the zone must not matter
  for (const Row& row : rows) {
    // The appended "Z" pins each date to midnight UTC whatever the device zone.
    auto date = dateWithString(std::string(row.date) + "Z");
    ASSERT_TRUE(date) << row.date;
    // With false the formatters leave out the time part, as the expected columns show.
    EXPECT_EQ(ISO8601DateString(*date, false), row.date);
    EXPECT_EQ(ISO8601OrdinalDateString(*date, false), row.ordinal);
    EXPECT_EQ(ISO8601WeekDateString(*date, false), row.week);
    // The week form reads back as the same day.
    std::string week = row.week;
    // In "2009-W01-01", index size() - 2 is the weekday's leading zero, so erasing it gives
    // "2009-W01-1".
    week.erase(week.size() - 2, 1);  // the parser takes one digit for the weekday after "-"
    auto back = dateWithString(week + "Z");
    ASSERT_TRUE(back) << week;
    EXPECT_EQ(*back, *date) << week;
  }
  // By default the time is included with ':' between its fields. The third argument replaces that
  // separator, as the next lines show.
  EXPECT_EQ(ISO8601DateString(kNow), "2010-09-14T08:05:09Z");
  EXPECT_EQ(ISO8601DateString(kNow, true, '.'), "2010-09-14T08.05.09Z");
  EXPECT_EQ(ISO8601OrdinalDateString(kNow), "2010-257T08:05:09Z");
  EXPECT_EQ(ISO8601WeekDateString(kNow, true, '-'), "2010-W37-02T08-05-09Z");
  // Only the colons of the pattern are swapped, so a ':' separator returns the pattern as it was.
  EXPECT_EQ(prepareDateFormatWithTimeSeparator("'T'HH:mm:ss'Z'", '.'), "'T'HH.mm.ss'Z'");
  EXPECT_EQ(prepareDateFormatWithTimeSeparator("HH:mm", ':'), "HH:mm");
}

}  // namespace
