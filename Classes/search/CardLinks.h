#pragma once
// The addresses a firm card hands to the platform: a site, an e-mail and a phone number, each made
// from a text of the city file, which is not trusted to be well formed.

#include <optional>
#include <string>

class CardLinks {
 public:
  // "http://" before a site text unless it starts with "http://" or "https://". None for a text
  // with a space or a control character, or without a plain host name (letters, digits, "-", ".",
  // an optional numeric port).
  static std::optional<std::string> SiteURL(const std::string& text);
  // "mailto:?to=" and the address percent-encoded, so that it cannot add recipients or a body.
  // None for an empty text.
  static std::optional<std::string> MailURL(const std::string& text);
  // "+" and the number's digits, with the country code 7 unless the text holds one already (a
  // leading "+", or 11 digits starting with 7 or 8). None when the text has no digit.
  static std::optional<std::string> TellPhone(const std::string& text);
  // "tel:" and the number.
  static std::string TelURL(const std::string& tellPhone);
};
