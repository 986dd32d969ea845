/*
 * Turns texts from a firm card into URLs for the platform. Every check works byte by byte on the
 * text alone, and the result is none where the text cannot make a URL.
 */
#include "search/CardLinks.h"

#include <cctype>

#include "platform/base/Strings.h"

namespace {

// Bytes from 0x80 up pass, so a host written in UTF-8 letters is kept.
bool hostChar(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c >= 0x80; }

}  // namespace

std::optional<std::string> CardLinks::SiteURL(const std::string& text) {
  for (unsigned char c : text)
    if (c <= 0x20 || c == 0x7f) return std::nullopt;
  std::string url = text;
  const std::string lower = platform::toLower(text);
  size_t hostAt = 0;
  // The scheme is matched on a lowered copy, while the URL keeps the text's own case.
  if (platform::startsWith(lower, "http://")) hostAt = 7;
  else if (platform::startsWith(lower, "https://")) hostAt = 8;
  else url = "http://" + text, hostAt = 7;
  // The host runs from just after the scheme to the first "/", "?" or "#", or to the end.
  const size_t hostEnd = url.find_first_of("/?#", hostAt);
  std::string host = url.substr(hostAt, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostAt);
  if (const size_t colon = host.find(':'); colon != std::string::npos) {
    const std::string port = host.substr(colon + 1);
    if (port.empty() || port.size() > 5) return std::nullopt;
    for (unsigned char c : port)
      if (!std::isdigit(c)) return std::nullopt;
    host = host.substr(0, colon);
  }
  if (host.empty() || host.front() == '.' || host.front() == '-') return std::nullopt;
  for (unsigned char c : host)
    if (!hostChar(c)) return std::nullopt;
  return url;
}

std::optional<std::string> CardLinks::MailURL(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::string out = "mailto:?to=";
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
      out += static_cast<char>(c);
    } else {
      out += platform::format("%%%02X", c);
    }
  }
  return out;
}

std::optional<std::string> CardLinks::TellPhone(const std::string& text) {
  std::string digits;
  for (unsigned char c : text)
    if (std::isdigit(c)) digits += static_cast<char>(c);
  if (digits.empty()) return std::nullopt;
  const std::string trimmed = platform::trim(text);
  if (!trimmed.empty() && trimmed.front() == '+') return "+" + digits;
  // "8 (912) 345-67-89" has the digits 89123456789, eleven of them starting with 8, so it gives
  // "+79123456789"; "345-67-89" gives "+73456789".
  if (digits.size() == 11 && (digits[0] == '7' || digits[0] == '8')) return "+7" + digits.substr(1);
  return "+7" + digits;
}

std::string CardLinks::TelURL(const std::string& tellPhone) { return "tel:" + tellPhone; }
