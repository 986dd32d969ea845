#pragma once
// Base64 with line breaks, as the photo upload sends pictures: 64 characters a line, CR LF between
// lines, and a lenient decoder that skips whatever is not in the alphabet.

#include <string>
#include <string_view>

#include "addition/API/MBBase64.h"

// Lines of 48 bytes become 64 characters; CR LF follows a full line when more input follows; no
// line break at the end.
std::string base64EncodedString(const Bytes& data);

// Every byte outside the alphabet ("=" and line breaks included) is skipped; a last group of k
// characters (1 to 3) gives k - 1 bytes.
Bytes dataFromBase64String(std::string_view text);
