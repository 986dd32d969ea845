/*
 * Converts values to and from SOAP text elements. SOAPTextElement builds an element holding
 * escaped text, and SOAPElementText reads an element's direct text back. The SOAPValue
 * specialisations put numbers, ISO 8601 dates, Base64 bytes and booleans through these two
 * functions. Number text follows the XML Schema spellings NaN, INF and -INF.
 */
#include "addition/API/SOAPValueCoding.h"

#include <charconv>
#include <cmath>
#include <string>

#include "addition/API/ISO8601Date.h"
#include "addition/API/XMLEscaping.h"

xmlNodePtr SOAPTextElement(xmlDocPtr doc, std::string_view text, std::string_view name, std::string_view prefix) {
  // No namespace is attached; a prefix becomes part of the element's name string.
  std::string qname = prefix.empty() ? std::string(name) : std::string(prefix) + ":" + std::string(name);
  xmlNodePtr node = xmlNewDocNode(doc, nullptr, (const xmlChar*)qname.c_str(), nullptr);
  // The same tree as handing xmlString(text) to the constructor, which would resolve the five
  // references again, without escaping and re-reading every text.
  std::string content = XMLSafeText(text);
  // Empty text adds no text node, so the element is left empty.
  if (node && !content.empty()) xmlNodeAddContentLen(node, (const xmlChar*)content.data(), int(content.size()));
  return node;
}

std::optional<std::string> SOAPElementText(xmlNodePtr node) {
  if (!node) return std::nullopt;
  std::optional<std::string> text;
  // Entity references stay unexpanded: the checked reader refuses documents that declare any, and
  // the five predefined ones arrive as text.
  for (xmlNodePtr c = node->children; c; c = c->next) {
    // Only direct text and CDATA children count; text inside nested elements is ignored.
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
      if (!text) text.emplace();
      *text += (const char*)c->content;
    }
  }
  // An element holding only empty text reads the same as one with no text.
  if (text && text->empty()) return std::nullopt;
  return text;
}

std::string SOAPNumberText(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  constexpr double kExact = 9007199254740992.0;  // 2^53
  // Whole values up to 2^53 are written without a decimal point (3.0 gives "3"). Others use the
  // shortest round-trip form from to_chars: 0.1 gives "0.1", 1e20 gives "1e+20".
  if (value == std::trunc(value) && std::fabs(value) <= kExact) return std::to_string(static_cast<long long>(value));
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, res.ptr);
}

std::optional<double> SOAPParseNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  text.remove_prefix(i);
  if (text.starts_with("INF")) return HUGE_VAL;
  if (text.starts_with("-INF")) return -HUGE_VAL;
  if (text.starts_with("NaN")) return std::nan("");
  // from_chars refuses a leading "+", so it is removed here, and "+-5" is refused. Text after the
  // number is ignored: "12abc" gives 12.
  if (text.starts_with("+")) {
    text.remove_prefix(1);
    if (text.starts_with("-")) return std::nullopt;
  }
  double value = 0;
  auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  // On overflow from_chars leaves value unset. A negative exponent means underflow, so "1e-400"
  // gives 0 and "-1e999" gives minus infinity.
  if (res.ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: keep the sign and the size, as a reader would.
    bool negative = text.starts_with("-");
    bool tiny = false;
    for (const char* p = text.data(); p < res.ptr; ++p) {
      if (*p == 'e' || *p == 'E') {
        tiny = p + 1 < res.ptr && p[1] == '-';
        break;
      }
    }
    if (tiny) return negative ? -0.0 : 0.0;
    return negative ? -HUGE_VAL : HUGE_VAL;
  }
  if (res.ec != std::errc()) return std::nullopt;
  return value;
}

std::optional<int64_t> SOAPCheckedInteger(const std::optional<double>& value, int64_t min, int64_t max) {
  if (!value || !std::isfinite(*value)) return std::nullopt;
  // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
  double whole = std::trunc(*value);
  if (whole < double(min) || whole > double(max)) return std::nullopt;
  // The bounds may not be exact doubles; the conversion below must stay inside int64.
  if (whole >= 9223372036854775807.0 || whole < -9223372036854775807.0) return std::nullopt;
  auto n = static_cast<int64_t>(whole);
  // double(min) and double(max) can round past the bounds, so the integer is compared again.
  if (n < min || n > max) return std::nullopt;
  return n;
}

xmlNodePtr SOAPValue<double>::xmlNodeForDoc(xmlDocPtr doc, double value, std::string_view name, std::string_view prefix) {
  return SOAPTextElement(doc, SOAPNumberText(value), name, prefix);
}

double SOAPValue<double>::deserializeNode(xmlNodePtr node) {
  auto text = SOAPElementText(node);
  // A missing or unreadable number reads as 0, not as none.
  if (!text) return 0;
  return SOAPParseNumber(*text).value_or(0);
}

xmlNodePtr SOAPValue<SOAPDate>::xmlNodeForDoc(xmlDocPtr doc, SOAPDate value, std::string_view name, std::string_view prefix) {
  // Written with the time, in UTC.
  return SOAPTextElement(doc, ISO8601DateString(value.seconds), name, prefix);
}

std::optional<SOAPDate> SOAPValue<SOAPDate>::deserializeNode(xmlNodePtr node) {
  auto text = SOAPElementText(node);
  if (!text) return std::nullopt;
  // Lenient parsing; text without a zone is read in the device's zone.
  auto seconds = dateWithString(*text);
  if (!seconds) return std::nullopt;
  return SOAPDate{*seconds};
}

xmlNodePtr SOAPValue<Bytes>::xmlNodeForDoc(xmlDocPtr doc, const Bytes& value, std::string_view name, std::string_view prefix) {
  return SOAPTextElement(doc, base64Encoding(value), name, prefix);
}

std::optional<Bytes> SOAPValue<Bytes>::deserializeNode(xmlNodePtr node) {
  auto text = SOAPElementText(node);
  if (!text) return std::nullopt;
  // Invalid Base64 gives none.
  return dataWithBase64EncodedString(std::string_view(*text));
}

xmlNodePtr SOAPValue<USBoolean>::xmlNodeForDoc(xmlDocPtr doc, USBoolean value, std::string_view name, std::string_view prefix) {
  return SOAPTextElement(doc, value.stringValue(), name, prefix);
}

std::optional<USBoolean> SOAPValue<USBoolean>::deserializeNode(xmlNodePtr node) {
  auto text = SOAPElementText(node);
  // Only exact lowercase "true" or "false" are accepted; "1", "0" or surrounding blanks give none.
  if (text == "true") return USBoolean(true);
  if (text == "false") return USBoolean(false);
  return std::nullopt;
}
