/*
 * Parses ISO 8601 text into seconds since 1970 in UTC, and formats such seconds as calendar,
 * ordinal or week dates. Parser::run first fixes today's local date from the device clock. date()
 * then reads the date part into year, month and day, or into year and day of year; time() reads
 * the hours, minutes and seconds; zone() reads an optional zone. run combines these through
 * daysFromCivil and removes the zone offset. The formatters split a UTC second count with
 * utcFields and write its fields. All calendar arithmetic uses floor division, so days and years
 * before 1970 or before year 0 come out right.
 */
#include "addition/API/ISO8601Date.h"

#include <cassert>
#include <cfloat>
#include <cmath>

#include "platform/base/DeviceClock.h"
#include "platform/base/Strings.h"

namespace {

constexpr int64_t kSecondsPerDay = 86400;
// No form has a longer run of digits than YYYYMMDD.
constexpr int kMaxDigits = 8;

// C++ division truncates toward zero; this rounds down instead. floorDiv(-7, 2) is -3 - 1 = -4 and
// floorMod(-7, 2) is 1, so remainders always take the divisor's sign.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// The Gregorian leap rule, with floorMod so that negative years work too (year 0 is leap).
bool isLeap(int64_t y) { return (floorMod(y, 4) == 0 && floorMod(y, 100) != 0) || floorMod(y, 400) == 0; }
int64_t daysInYear(int64_t y) { return isLeap(y) ? 366 : 365; }

// Days since 1970-01-01 of a proleptic Gregorian date; months and days outside their range roll over.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  // A month outside 1 to 12 moves the year: month 13 gives the next year's January, and month 0
  // gives the previous year's December.
  y += floorDiv(m - 1, 12);
  m = floorMod(m - 1, 12) + 1;
  // January and February count in the previous year, so each shifted year starts in March and a 29
  // February is its last day.
  y -= m <= 2;
  int64_t era = floorDiv(y, 400);
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Traced for 1970-01-01: y is 1969, era 4, yoe 369, doy 306, doe 135080. 4 * 146097 + 135080 is
  // 719468, so the result is 0. The day is simply added, so day 32 of January lands on 1 February.
  return era * 146097 + doe - 719468 + (d - 1);
}

struct Civil {
  int64_t year, month, day;
};

// The inverse of daysFromCivil. Traced for z = 0: era 4, doe 135080, yoe 369, doy 306, mp 10, day
// 1, month 1, year 1600 + 369 + 1 = 1970.
Civil civilFromDays(int64_t z) {
  z += 719468;
  int64_t era = floorDiv(z, 146097);
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {era * 400 + yoe + (m <= 2), m, d};
}

// Weekday of 1 January of `year`, Monday 0 (the calendar rule the week forms use).
int64_t januaryFirstWeekday(int64_t year) {
  // For 2010: y = 2009, yy = 9, and the century term is 0, so (9 + 2) mod 7 = 4, a Friday. For
  // 2024 the sum is 28, giving 0, a Monday.
  int64_t y = year - 1;
  int64_t yy = floorMod(y, 100);
  return floorMod(yy + yy / 4 + 5 * floorMod(floorDiv(y, 100), 4), 7);
}

struct WeekDate {
  int64_t year, week, weekday;
};

// j is the weekday of 1 January and shifted is the weekday of this day, both with Monday as 0.
// Days before the first Monday of a year that starts on Friday to Sunday fall in the previous
// year's last week. That week is 53 when the previous year started on Thursday, or was a leap year
// starting on Wednesday. Example: 2010-01-01 gives 2009, week 53, weekday 5.
WeekDate weekDateOf(int64_t year, int64_t dayOfYear) {
  int64_t j = januaryFirstWeekday(year);
  int64_t shifted = floorMod(dayOfYear - 1 + j, 7);
  WeekDate w{year, 0, shifted + 1};
  if (j >= 4 && dayOfYear <= 7 - j) {
    w.year = year - 1;
    w.week = (j == 4 || (j == 5 && isLeap(year - 1))) ? 53 : 52;
  } else if (daysInYear(year) - dayOfYear < 3 - shifted) {
    w.year = year + 1;
    w.week = 1;
  } else {
    // Example: 2010-09-14 is day 257 with j = 4 and shifted = 1. That gives (257 + 6 + 4 - 1) / 7
    // = 38, less 1 because j >= 4, so week 37, weekday 2.
    w.week = (dayOfYear + 6 + j - shifted) / 7;
    if (j >= 4) w.week -= 1;
  }
  return w;
}

// The inverse of weekDateOf. For 2010 week 37 weekday 2, 2 - 7 + 259 - 4 + 7 = 257. The result can
// be 0 or less, or past the year's end; run's day arithmetic rolls it into the neighbouring year.
int64_t dayOfYearOfWeek(int64_t year, int64_t week, int64_t weekday) {
  int64_t j = januaryFirstWeekday(year);
  int64_t day = weekday - 7 + 7 * week - j;
  if (j >= 4) day += 7;
  return day;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Holds a cursor over one text for a single run. The fields below start at their defaults and are
// filled by date(), time() and zone() in that order. A strict parser always uses ":" as the
// separator.
class Parser {
 public:
  Parser(std::string_view s, bool strict, char sep) : s_(s), strict_(strict), sep_(strict ? ':' : sep) {}

  std::optional<double> run(ISO8601Range* range);

 private:
  // Past the end this returns NUL, so look-ahead tests need no bounds checks: isDigit fails there.
  char peek(size_t ahead = 0) const { return i_ + ahead < s_.size() ? s_[i_ + ahead] : '\0'; }
  // A run of digits: false when it is longer than any form allows. `count` 0 means no digit.
  bool digits(int64_t* value, int* count, int limit = kMaxDigits) {
    *value = 0;
    *count = 0;
    while (isDigit(peek())) {
      if (*count == limit) return false;
      *value = *value * 10 + (peek() - '0');
      ++*count;
      ++i_;
    }
    return true;
  }
  // Up to two digits (hours, minutes, zone fields, days after a hyphen).
  bool shortNumber(int64_t* value) {
    int count = 0;
    *value = 0;
    while (count < 2 && isDigit(peek())) {
      *value = *value * 10 + (peek() - '0');
      ++count;
      ++i_;
    }
    return count > 0;
  }
  // A whole part and an optional fraction after "." or ",".
  bool decimal(double* value) {
    int64_t whole = 0;
    int count = 0;
    if (!digits(&whole, &count)) return false;
    *value = double(whole);
    if ((peek() == '.' || peek() == ',') && isDigit(peek(1))) {
      ++i_;
      double scale = 0.1;
      while (isDigit(peek())) {
        *value += (peek() - '0') * scale;
        scale /= 10;
        ++i_;
      }
    }
    return count > 0;
  }
  // "-" and a day of one or two digits, when present.
  bool optionalDay() {
    if (peek() == '-' && isDigit(peek(1))) {
      ++i_;
      int64_t v = 0;
      int count = 0;
      if (!digits(&v, &count, 2)) return false;
      day_ = v;
    }
    return true;
  }
  bool weekDate(int64_t year);
  bool date();
  bool time();
  void zone();

  std::string_view s_;
  size_t i_ = 0;
  bool strict_;
  char sep_;

  // Today's local date, set by run before date() and weekDate() use it to fill truncated forms.
  int64_t thisYear_ = 0, thisMonth_ = 0, thisDay_ = 0;
  // Ordinal means dayOfYear_ is used instead of month_ and day_; week dates are stored as ordinal
  // days as well.
  enum class Kind { Calendar, Ordinal } kind_ = Kind::Calendar;
  // Month 1 and day 1 are the defaults, so forms that give only a year mean 1 January.
  int64_t year_ = 0, month_ = 1, day_ = 1, dayOfYear_ = 0;
  double hour_ = 0, minute_ = 0, second_ = 0;
  bool hasZone_ = false;
  int64_t offset_ = 0;
};

// Called with the cursor on "W". Week and weekday take at most two digits each. A missing weekday
// means Monday. A missing week ("-W-D") means this week and its week-based year, which near the
// new year can differ from the calendar year.
bool Parser::weekDate(int64_t year) {
  ++i_;  // "W"
  int64_t week = 0;
  if (!shortNumber(&week)) {
    // "-W-D": a day of this week.
    auto today = daysFromCivil(thisYear_, thisMonth_, thisDay_);
    auto c = civilFromDays(today);
    auto w = weekDateOf(c.year, today - daysFromCivil(c.year, 1, 1) + 1);
    week = w.week;
    year = w.year;
  }
  if (peek() == '-') ++i_;
  int64_t weekday = 1;
  if (!shortNumber(&weekday)) weekday = 1;
  kind_ = Kind::Ordinal;
  year_ = year;
  dayOfYear_ = dayOfYearOfWeek(year, week, weekday);
  return true;
}

// The leading hyphens and the length of the digit run choose the form. Examples: "20100914" is
// YYYYMMDD, "2010257" is ordinal, and "100914" is YYMMDD in today's century. "2010-09-14" reads
// four digits, then "-09", then optionalDay. "--0914" is a month and day of this year, "---14" is
// a day of this month, and "-257" is a day of this year.
bool Parser::date() {
  int hyphens = 0;
  while (peek() == '-') {
    ++hyphens;
    ++i_;
  }
  int64_t n = 0;
  int d = 0;
  if (!digits(&n, &d)) return false;
  const int64_t century = thisYear_ / 100 * 100;
  year_ = thisYear_;
  month_ = 1;
  day_ = 1;
  // The run's value stays the single digit; only the form chosen changes.
  if (d == 1 && !strict_) d = 2;  // a lone digit reads as two
  switch (d) {
    case 8:
      if (hyphens != 0) return false;
      year_ = n / 10000, month_ = n / 100 % 100, day_ = n % 100;
      return true;
    case 7:
      if (hyphens != 0) return false;
      year_ = n / 1000, dayOfYear_ = n % 1000, kind_ = Kind::Ordinal;
      return true;
    case 6:
      if (hyphens != 0) return false;
      year_ = century + n / 10000, month_ = n / 100 % 100, day_ = n % 100;
      return true;
    case 4:
      if (hyphens == 0) {
        year_ = n;
        // With nothing after the year, the cursor goes back before any hyphen, so "2010-" leaves
        // the hyphen unread.
        size_t back = i_;
        if (peek() == '-') ++i_;
        if (peek() == 'W') return weekDate(year_);
        int64_t v = 0;
        int dd = 0;
        if (!digits(&v, &dd)) return false;
        if (dd == 0) {
          i_ = back;  // 1 January
          return true;
        }
        if (dd == 2) {
          month_ = v;
          return optionalDay();
        }
        if (dd == 3) {
          dayOfYear_ = v, kind_ = Kind::Ordinal;
          return true;
        }
        if (dd == 4) {
          month_ = v / 100, day_ = v % 100;
          return true;
        }
        return false;
      }
      if (hyphens == 1) {
        year_ = n / 100, month_ = n % 100;
        return optionalDay();
      }
      if (hyphens == 2) {
        month_ = n / 100, day_ = n % 100;
        return true;
      }
      return false;
    case 3:
      if (hyphens == 1 || hyphens == 2 || (strict_ && hyphens >= 3)) {
        dayOfYear_ = n, kind_ = Kind::Ordinal;
        return true;
      }
      return false;
    case 2:
      if (hyphens == 0) {
        if (peek() == '-') {
          ++i_;
          year_ = century + n;
          if (peek() == 'W') return weekDate(year_);
          int64_t v = 0;
          int dd = 0;
          if (!digits(&v, &dd)) return false;
          if ((dd == 1 && !strict_) || dd == 2) {
            month_ = v;
            return optionalDay();
          }
          if (dd == 3) {
            dayOfYear_ = v, kind_ = Kind::Ordinal;
            return true;
          }
          if (dd == 4) {
            month_ = v / 100, day_ = v % 100;
            return true;
          }
          return false;
        }
        if (peek() == 'W') return weekDate(century + n);
        // Two digits alone are a century, keeping today's year within it: in 2025, "19" gives
        // 1925.
        year_ = n * 100 + thisYear_ % 100;  // a century
        return true;
      }
      if (hyphens == 1) {
        year_ = century + n;
        if (peek() == '-' && isDigit(peek(1))) {
          ++i_;
          shortNumber(&month_);
        }
        return true;
      }
      if (hyphens == 2) {
        month_ = n;
        return optionalDay();
      }
      if (hyphens == 3) {
        month_ = thisMonth_, day_ = n;
        return true;
      }
      return false;
    case 1:  // strict only
      // A year in the current decade: in 2025, "-5W37" reads as week 37 of 2020 + 5.
      if (hyphens == 1 && peek() == 'W') return weekDate(thisYear_ / 10 * 10 + n);
      return false;
    case 0:
      if ((hyphens == 1 || (hyphens == 2 && !strict_)) && peek() == 'W') return weekDate(thisYear_);
      return false;
    default:
      return false;
  }
}

bool Parser::time() {
  // A "T" or blank before the hours is skipped only when a digit follows. With no digit there is
  // no time, and the date means midnight.
  if ((isBlank(peek()) || peek() == 'T') && isDigit(peek(1))) ++i_;
  if (!isDigit(peek())) return true;
  int64_t hour = 0;
  shortNumber(&hour);
  hour_ = double(hour);
  if (peek() != sep_) return true;
  ++i_;
  // With ":" a fractional minute turns into seconds: "08:05.5" gives minute 5 and second 30. When
  // "." or "," is the separator, fractions cannot be told apart, so only whole two-digit fields
  // are read.
  if (sep_ != '.' && sep_ != ',') {
    if (!decimal(&minute_)) return true;
    double whole = std::floor(minute_);
    if (minute_ - whole > DBL_EPSILON) {
      second_ = (minute_ - whole) * 60;
      minute_ = whole;
    } else if (peek() == sep_ && isDigit(peek(1))) {
      ++i_;
      // Fails only when the seconds run is longer than kMaxDigits digits.
      if (!decimal(&second_)) return false;
    }
  } else {
    int64_t v = 0;
    if (!shortNumber(&v)) return true;
    minute_ = double(v);
    if (peek() == sep_ && isDigit(peek(1))) {
      ++i_;
      shortNumber(&v);
      second_ = double(v);
    }
  }
  return true;
}

void Parser::zone() {
  if (peek() == 'Z') {
    ++i_;
    hasZone_ = true;
    offset_ = 0;
    return;
  }
  // A sign counts only when a digit follows. "+05:30" gives 19800 and "-0800" gives -28800;
  // minutes are optional.
  if ((peek() == '+' || peek() == '-') && isDigit(peek(1))) {
    int64_t sign = peek() == '-' ? -1 : 1;
    ++i_;
    int64_t hours = 0, minutes = 0;
    shortNumber(&hours);
    if (peek() == sep_ && isDigit(peek(1))) ++i_;
    shortNumber(&minutes);
    hasZone_ = true;
    offset_ = sign * (hours * 3600 + minutes * 60);
  }
}

std::optional<double> Parser::run(ISO8601Range* range) {
  auto fail = [&]() -> std::optional<double> {
    if (range) *range = {kISO8601NotFound, 0};
    return std::nullopt;
  };
  const std::string zoneName = platform::DeviceClock::timeZone();
  const double now = platform::DeviceClock::now();
  if (!std::isfinite(now)) return fail();
  // Seconds are floored before the device zone offset is added, then days are floored, so today's
  // date is the local one even before 1970.
  int64_t localToday = floorDiv(int64_t(std::floor(now)) + platform::DeviceClock::offsetAt(zoneName, now), kSecondsPerDay);
  Civil today = civilFromDays(localToday);
  thisYear_ = today.year, thisMonth_ = today.month, thisDay_ = today.day;

  // Strict mode refuses leading blanks; lenient mode skips them. The range starts at the first
  // character after them.
  if (strict_) {
    if (isBlank(peek())) return fail();
  } else {
    while (isBlank(peek())) ++i_;
  }
  const size_t start = i_;
  // Text starting with "T" is a time of today.
  if (peek() == 'T') {
    year_ = thisYear_, month_ = thisMonth_, day_ = thisDay_;
  } else if (!date()) {
    return fail();
  }
  // Only strict mode refuses a day beyond the year (day 366 in a common year); lenient mode lets
  // it roll into the next year.
  if (kind_ == Kind::Ordinal && strict_ && dayOfYear_ > daysInYear(year_)) return fail();
  if (!time()) return fail();
  zone();

  int64_t days = kind_ == Kind::Ordinal ? daysFromCivil(year_, 1, 1) + dayOfYear_ - 1 : daysFromCivil(year_, month_, day_);
  // Minutes and seconds are truncated, so fractions of a second are dropped.
  // "2010-09-14T08:05:09Z" gives 14866 * 86400 + 28800 + 300 + 9 = 1284451509.
  double local = double(days) * kSecondsPerDay + hour_ * 3600 + std::trunc(minute_) * 60 + std::trunc(second_);
  // Without a zone, the text is local time in the device's zone, converted with that zone's offset
  // at that local moment.
  double utc = hasZone_ ? local - double(offset_) : local - platform::DeviceClock::offsetForLocal(zoneName, local);
  // The range covers only what was read; trailing text is not an error. "2010-09-14 x" succeeds
  // with length 10.
  if (range) *range = {start, i_ - start};
  return utc;
}

struct Fields {
  Civil civil;
  int64_t dayOfYear;
  int64_t hour, minute, second;
};

Fields utcFields(double date) {
  // Flooring sends -1 to day -1 at second 86399, that is 1969-12-31 23:59:59.
  int64_t whole = int64_t(std::floor(date));
  int64_t days = floorDiv(whole, kSecondsPerDay);
  int64_t secs = whole - days * kSecondsPerDay;
  Civil c = civilFromDays(days);
  return {c, days - daysFromCivil(c.year, 1, 1) + 1, secs / 3600, secs / 60 % 60, secs % 60};
}

// Dates this far out have no calendar worth writing.
bool writable(double date) { return std::isfinite(date) && std::fabs(date) < 1.0e15; }

// Always ends in Z, because the fields are UTC.
std::string timePart(const Fields& f, char sep) {
  return platform::format("T%02lld%c%02lld%c%02lldZ", (long long)f.hour, sep, (long long)f.minute, sep, (long long)f.second);
}

}  // namespace

std::optional<double> dateWithString(std::string_view text, bool strictly, char timeSeparator, ISO8601Range* range) {
  // peek() returns NUL past the end, so a NUL separator would match the end of the text. Release
  // builds, without the assert, still fail here.
  assert(timeSeparator != '\0' && "Time separator must not be NUL.");
  if (timeSeparator == '\0') {
    if (range) *range = {kISO8601NotFound, 0};
    return std::nullopt;
  }
  return Parser(text, strictly, timeSeparator).run(range);
}

std::string ISO8601DateString(double date, bool withTime, char timeSeparator) {
  // Non-finite or very distant dates give an empty string.
  if (!writable(date)) return {};
  Fields f = utcFields(date);
  std::string out = platform::format("%04lld-%02lld-%02lld", (long long)f.civil.year, (long long)f.civil.month,
                                     (long long)f.civil.day);
  if (withTime) out += timePart(f, timeSeparator);
  return out;
}

std::string ISO8601OrdinalDateString(double date, bool withTime, char timeSeparator) {
  if (!writable(date)) return {};
  Fields f = utcFields(date);
  return platform::format("%lld-%03lld", (long long)f.civil.year, (long long)f.dayOfYear) +
         (withTime ? timePart(f, timeSeparator) : std::string());
}

std::string ISO8601WeekDateString(double date, bool withTime, char timeSeparator) {
  if (!writable(date)) return {};
  Fields f = utcFields(date);
  // The week-based year can differ from the calendar year: 2010-01-01 is written "2009-W53-05".
  WeekDate w = weekDateOf(f.civil.year, f.dayOfYear);
  return platform::format("%lld-W%02lld-%02lld", (long long)w.year, (long long)w.week, (long long)w.weekday) +
         (withTime ? timePart(f, timeSeparator) : std::string());
}

std::string prepareDateFormatWithTimeSeparator(std::string_view format, char timeSeparator) {
  std::string out(format);
  // Every ":" is replaced, wherever it appears in the format.
  if (timeSeparator == ':') return out;
  for (char& c : out)
    if (c == ':') c = timeSeparator;
  return out;
}
