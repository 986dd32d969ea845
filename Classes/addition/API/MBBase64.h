#pragma once
// Base64 without line breaks (XML Schema base64Binary values): the standard alphabet, "=" padding.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

// 4 * ceil(n / 3) ASCII characters, no line breaks; empty for empty data.
std::string base64Encoding(const Bytes& data);

// White space and "=" are skipped; any other character outside the alphabet, or a last group of
// one character, gives none. A missing text throws std::invalid_argument.
std::optional<Bytes> dataWithBase64EncodedString(const std::optional<std::string_view>& text);
