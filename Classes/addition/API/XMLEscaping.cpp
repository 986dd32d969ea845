/*
 * Prepares text for XML and reads it back. XMLSafeText takes a slow path only when it sees
 * non-ASCII or a forbidden control. It then decodes UTF-8 sequence by sequence, keeps well-formed
 * characters XML 1.0 allows, and puts U+FFFD in place of each broken byte or forbidden character.
 * xmlString cleans first and escapes after. Unescaping makes one full pass per entity.
 */
#include "addition/API/XMLEscaping.h"

#include <cstdint>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool allowedInXML(uint32_t c) {
  // Below 0x20 only tab, LF and CR are allowed.
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  // Surrogates decode from three-byte forms but are not characters, so they are rejected here.
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  return c != 0xFFFE && c != 0xFFFF && c <= 0x10FFFF;
}

// Length of the well-formed UTF-8 sequence at `i` and its code point, or 0 when it is broken.
size_t decodeUtf8(std::string_view s, size_t i, uint32_t* out) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t lead = b(i);
  size_t len;
  uint32_t c;
  if (lead < 0x80) {
    *out = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    len = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    len = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    len = 4;
    c = lead & 0x07;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text counts as broken.
  if (i + len > s.size()) return 0;
  for (size_t k = 1; k < len; ++k) {
    // Each continuation byte must have the form 10xxxxxx.
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b(i + k) & 0x3F);
  }
  // Overlong forms and code points past U+10FFFF are not UTF-8.
  if ((len == 3 && c < 0x800) || (len == 4 && (c < 0x10000 || c > 0x10FFFF))) return 0;
  *out = c;
  return len;
}

}  // namespace

std::string stringByEscapingXML(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Works byte by byte, so bytes at or above 0x80 pass unchanged and UTF-8 stays intact.
  for (char ch : text) {
    switch (ch) {
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string stringByUnescapingXML(std::string_view text) {
  struct Entity {
    std::string_view ref;
    char ch;
  };
  // "&amp;" last, so that "&amp;lt;" becomes "&lt;" and not "<".
  static constexpr Entity kOrder[] = {{"&quot;", '"'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
  std::string s(text);
  for (const auto& e : kOrder) {
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    for (size_t hit; (hit = s.find(e.ref, pos)) != std::string::npos; pos = hit + e.ref.size()) {
      out.append(s, pos, hit - pos);
      out += e.ch;
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
  }
  return s;
}

std::string XMLSafeText(std::string_view text) {
  // Most texts are plain printable ASCII or line breaks: nothing to replace.
  bool plain = true;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    // Any byte at or above 0x80 sends the text to the slow path, even when it is valid UTF-8.
    if (c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r')) {
      plain = false;
      break;
    }
  }
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t c = 0;
    size_t len = decodeUtf8(text, i, &c);
    if (len == 0) {
      // One replacement per bad byte, then decoding resumes at the next byte: byte C3 followed by
      // "(" gives U+FFFD then "(".
      out += kReplacement;
      ++i;
    } else {
      if (allowedInXML(c))
        out.append(text.substr(i, len));
      else
        out += kReplacement;
      i += len;
    }
  }
  return out;
}

std::string xmlString(std::string_view text) { return stringByEscapingXML(XMLSafeText(text)); }
