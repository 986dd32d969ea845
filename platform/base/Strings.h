#pragma once
// Text helpers. Text is UTF-8 throughout; lengths a user sees or a rule counts are characters.

#include <cstdarg>
#include <string>
#include <string_view>

namespace platform {

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

std::string toLower(std::string_view utf8);  // ICU root-locale lower case
std::string toUpper(std::string_view utf8);  // ICU root-locale upper case
std::string foldCase(std::string_view utf8);

// Removes white space and line breaks (Unicode white space) at both ends.
std::string trim(std::string_view utf8);

// Length in characters (code points), as a person counts them.
size_t charLength(std::string_view utf8);
// The first n characters.
std::string prefixChars(std::string_view utf8, size_t n);

bool startsWith(std::string_view s, std::string_view prefix);
bool endsWith(std::string_view s, std::string_view suffix);
std::string replaceAll(std::string s, std::string_view from, std::string_view to);

// printf into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string vformat(const char* fmt, va_list args);

}  // namespace platform
