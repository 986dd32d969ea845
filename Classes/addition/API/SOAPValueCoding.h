#pragma once
// Single values as the text of XML elements: text, number, date, bytes and booleans. Each kind
// writes an element with xmlNodeForDoc(doc, value, name, prefix) and reads one back with
// deserializeNode(node), the same two calls whatever the kind.
//
// Text is read once: libxml2 has resolved the entity references already, so "x &amp;lt; y" is read
// as "x &lt; y". Numbers ignore the locale: integral values up to 2^53 are written without a
// fraction ("77"), others as the shortest text that reads back equal, NaN and the infinities as
// XML Schema writes them ("NaN", "INF", "-INF").

#include <libxml/tree.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "addition/API/MBBase64.h"
#include "addition/API/USBoolean.h"

// A date value: seconds since 1970 in UTC.
struct SOAPDate {
  double seconds = 0;
  bool operator==(const SOAPDate&) const = default;
};

template <class T>
struct SOAPValue;

// The element "prefix:name" (or "name" without a prefix) holding `text`, not yet attached; no
// namespace object is attached, the prefix must be declared on an ancestor.
xmlNodePtr SOAPTextElement(xmlDocPtr doc, std::string_view text, std::string_view name, std::string_view prefix);
// The text of an element: its text and CDATA children joined; none when it has none.
std::optional<std::string> SOAPElementText(xmlNodePtr node);

template <>
struct SOAPValue<std::string> {
  static xmlNodePtr xmlNodeForDoc(xmlDocPtr doc, const std::string& value, std::string_view name, std::string_view prefix) {
    return SOAPTextElement(doc, value, name, prefix);
  }
  static std::optional<std::string> deserializeNode(xmlNodePtr node) { return SOAPElementText(node); }
};

template <>
struct SOAPValue<double> {
  static xmlNodePtr xmlNodeForDoc(xmlDocPtr doc, double value, std::string_view name, std::string_view prefix);
  // No text, or text that holds no number, reads 0.
  static double deserializeNode(xmlNodePtr node);
};

template <>
struct SOAPValue<SOAPDate> {
  static xmlNodePtr xmlNodeForDoc(xmlDocPtr doc, SOAPDate value, std::string_view name, std::string_view prefix);
  static std::optional<SOAPDate> deserializeNode(xmlNodePtr node);
};

template <>
struct SOAPValue<Bytes> {
  static xmlNodePtr xmlNodeForDoc(xmlDocPtr doc, const Bytes& value, std::string_view name, std::string_view prefix);
  static std::optional<Bytes> deserializeNode(xmlNodePtr node);
};

template <>
struct SOAPValue<USBoolean> {
  static xmlNodePtr xmlNodeForDoc(xmlDocPtr doc, USBoolean value, std::string_view name, std::string_view prefix);
  static std::optional<USBoolean> deserializeNode(xmlNodePtr node);
};

// The number's text as written on the wire.
std::string SOAPNumberText(double value);
// A number's text read as a double: leading blanks and "+" allowed, the longest number at the
// start taken; none when there is none.
std::optional<double> SOAPParseNumber(std::string_view text);

// A number field for callers that need an integer: a finite integral part within [min, max], else
// none (a server's NaN or 1e300 never reaches a conversion).
std::optional<int64_t> SOAPCheckedInteger(const std::optional<double>& value, int64_t min, int64_t max);
