#pragma once
// ISO 8601 dates: the parser of every calendar, ordinal and week form (complete or truncated,
// strict or not) and the three formatters. A date is seconds since 1970 in UTC. Truncated forms
// take the missing parts from today in the device's zone (platform::DeviceClock), and so does a
// text without a zone; the formatters always write UTC.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Where the parsed date lies in the text (bytes); location kISO8601NotFound and length 0 on failure.
struct ISO8601Range {
  uint64_t location = 0;
  uint64_t length = 0;
};
inline constexpr uint64_t kISO8601NotFound = 2147483647;

// `strictly` refuses leading blanks and the lenient forms, and always uses ":" between the time
// fields; `timeSeparator` must not be NUL.
std::optional<double> dateWithString(std::string_view text, bool strictly = false, char timeSeparator = ':',
                                     ISO8601Range* range = nullptr);
inline std::optional<double> dateWithString(std::string_view text, ISO8601Range* range) {
  return dateWithString(text, false, ':', range);
}

// 2010-09-14T08:05:09Z, or 2010-09-14 without the time.
std::string ISO8601DateString(double date, bool withTime = true, char timeSeparator = ':');
// 2010-257T08:05:09Z
std::string ISO8601OrdinalDateString(double date, bool withTime = true, char timeSeparator = ':');
// 2010-W37-02T08:05:09Z (the week-based year, the week, the weekday from 1 Monday to 7 Sunday)
std::string ISO8601WeekDateString(double date, bool withTime = true, char timeSeparator = ':');

// The date format with every ":" replaced by the separator.
std::string prepareDateFormatWithTimeSeparator(std::string_view format, char timeSeparator);
