/*
 * Provides UTF-8 helpers built on ICU. Conversion to and from UTF-16 measures first and converts
 * second, case mapping runs in UTF-16 and converts back, and trimming and character counting walk
 * the UTF-8 bytes with ICU's macros. Ill-formed sequences become U+FFFD in conversions, end a
 * trim, and count as one character each. The printf helpers measure with a copy of the argument
 * list before writing.
 */
#include "platform/base/Strings.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <cstdarg>
#include <cstdio>

namespace platform {

std::u16string toUtf16(std::string_view utf8) {
  std::u16string out;
  if (utf8.empty()) return out;
  int32_t needed = 0;
  UErrorCode status = U_ZERO_ERROR;
  // With no buffer this call only reports in needed how many units the result takes; status is
  // reset after it because the overflow it reports would make the second call fail.
  u_strFromUTF8WithSub(nullptr, 0, &needed, utf8.data(), static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  out.resize(static_cast<size_t>(needed));
  status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), needed, &needed, utf8.data(),
                       static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) out.clear();
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  if (utf16.empty()) return out;
  int32_t needed = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(nullptr, 0, &needed, reinterpret_cast<const UChar*>(utf16.data()),
                     static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
  out.resize(static_cast<size_t>(needed));
  status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), needed, &needed, reinterpret_cast<const UChar*>(utf16.data()),
                     static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
  if (U_FAILURE(status)) out.clear();
  return out;
}

namespace {
enum class CaseOp { Lower, Upper, Fold };

std::string mapCase(std::string_view utf8, CaseOp op) {
  std::u16string src = toUtf16(utf8);
  if (src.empty()) return {};
  // The first try allows eight units more than the source; when the result is longer, ICU reports
  // its full length in n and the second try uses exactly that size. For example, folding "ß" gives
  // "ss", one unit longer.
  std::u16string dst(src.size() + 8, u'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    auto* d = reinterpret_cast<UChar*>(dst.data());
    auto* s = reinterpret_cast<const UChar*>(src.data());
    int32_t cap = static_cast<int32_t>(dst.size());
    int32_t len = static_cast<int32_t>(src.size());
    int32_t n = 0;
    switch (op) {
      case CaseOp::Lower: n = u_strToLower(d, cap, s, len, "", &status); break;
      case CaseOp::Upper: n = u_strToUpper(d, cap, s, len, "", &status); break;
      case CaseOp::Fold: n = u_strFoldCase(d, cap, s, len, U_FOLD_CASE_DEFAULT, &status); break;
    }
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      dst.assign(static_cast<size_t>(n), u'\0');
      continue;
    }
    // A failure, or a second overflow, returns the input unchanged rather than empty.
    if (U_FAILURE(status)) return std::string(utf8);
    dst.resize(static_cast<size_t>(n));
    return toUtf8(dst);
  }
  return std::string(utf8);
}
}  // namespace

std::string toLower(std::string_view utf8) { return mapCase(utf8, CaseOp::Lower); }
std::string toUpper(std::string_view utf8) { return mapCase(utf8, CaseOp::Upper); }
std::string foldCase(std::string_view utf8) { return mapCase(utf8, CaseOp::Fold); }

std::string trim(std::string_view utf8) {
  int32_t len = static_cast<int32_t>(utf8.size());
  const char* s = utf8.data();
  int32_t begin = 0;
  while (begin < len) {
    int32_t i = begin;
    UChar32 c;
    // U8_NEXT moves i past one character and sets c negative for an ill-formed sequence, which
    // stops trimming there like any non-space.
    U8_NEXT(s, i, len, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    begin = i;
  }
  int32_t end = len;
  while (end > begin) {
    int32_t i = end;
    UChar32 c;
    U8_PREV(s, 0, i, c);
    if (c < 0 || !u_isUWhiteSpace(c)) break;
    end = i;
  }
  return std::string(utf8.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin)));
}

size_t charLength(std::string_view utf8) {
  size_t n = 0;
  int32_t len = static_cast<int32_t>(utf8.size());
  for (int32_t i = 0; i < len; ++n) {
    UChar32 c;
    U8_NEXT(utf8.data(), i, len, c);
    (void)c;
  }
  return n;
}

std::string prefixChars(std::string_view utf8, size_t n) {
  int32_t len = static_cast<int32_t>(utf8.size());
  int32_t i = 0;
  // An n larger than the character count returns the whole string.
  for (size_t k = 0; k < n && i < len; ++k) {
    UChar32 c;
    U8_NEXT(utf8.data(), i, len, c);
    (void)c;
  }
  return std::string(utf8.substr(0, static_cast<size_t>(i)));
}

// substr clamps to the length of s, so a prefix longer than s compares unequal instead of
// throwing.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to) {
  // An empty pattern would match at every position without advancing, so the text comes back
  // unchanged.
  if (from.empty()) return s;
  size_t pos = 0;
  while ((pos = s.find(from, pos)) != std::string::npos) {
    s.replace(pos, from.size(), to);
    // Searching resumes after the inserted text, so a replacement containing the pattern, such as
    // "a" to "aa", is not rescanned.
    pos += to.size();
  }
  return s;
}

std::string vformat(const char* fmt, va_list args) {
  va_list copy;
  va_copy(copy, args);
  // vsnprintf uses up the list it is given, so the measuring call gets a copy and args stays
  // usable; a negative count from a bad format gives an empty string.
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  return out;
}

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string out = vformat(fmt, args);
  va_end(args);
  return out;
}

}  // namespace platform
