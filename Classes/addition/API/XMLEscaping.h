#pragma once
// Text in XML: the five entity escapes, and the clean-up of characters XML 1.0 cannot carry.

#include <string>
#include <string_view>

// "&", double quote, apostrophe, "<" and ">" as their entity references ("&" first).
std::string stringByEscapingXML(std::string_view text);
// The reverse: "&quot;", "&apos;", "&lt;", "&gt;", and "&amp;" last.
std::string stringByUnescapingXML(std::string_view text);

// Invalid UTF-8 and characters XML 1.0 forbids (controls other than tab, LF and CR, U+FFFE,
// U+FFFF) become U+FFFD. libxml2 would otherwise drop the whole text of the element.
std::string XMLSafeText(std::string_view text);

// What a value hands to libxml2's node constructor: the escaped form of its safe text. The
// constructor resolves the five references again, so the tree holds the text unchanged.
std::string xmlString(std::string_view text);
