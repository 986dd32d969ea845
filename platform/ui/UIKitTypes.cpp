/*
 * Implements intersection and union of rectangles and text helpers indexed in UTF-16. Edits
 * convert the text to UTF-16 and back, so range positions count UTF-16 units, not bytes.
 */
#include "platform/ui/UIKitTypes.h"

#include <algorithm>

#include "platform/base/Strings.h"

namespace platform {

CGRect CGRectIntersection(const CGRect& a, const CGRect& b) {
  float x0 = std::max(a.origin.x, b.origin.x), y0 = std::max(a.origin.y, b.origin.y);
  float x1 = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b)), y1 = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
  // Rectangles that do not overlap, or only touch, give a zero-size rectangle at the larger corner
  // rather than a negative size.
  if (x1 <= x0 || y1 <= y0) return CGRectMake(x0, y0, 0, 0);
  return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

CGRect CGRectUnion(const CGRect& a, const CGRect& b) {
  // A rectangle with zero width or height counts as empty, so a zero-height line adds nothing to
  // the union.
  if (CGRectIsEmpty(a)) return b;
  if (CGRectIsEmpty(b)) return a;
  const float x0 = std::min(a.origin.x, b.origin.x), y0 = std::min(a.origin.y, b.origin.y);
  return CGRectMake(x0, y0, std::max(CGRectGetMaxX(a), CGRectGetMaxX(b)) - x0,
                    std::max(CGRectGetMaxY(a), CGRectGetMaxY(b)) - y0);
}

size_t utf16Length(std::string_view utf8) { return toUtf16(utf8).size(); }

std::string replaceUtf16Range(std::string_view utf8, NSRange range, std::string_view replacement) {
  std::u16string s = toUtf16(utf8);
  size_t at = std::min(range.location, s.size());
  // The range is clamped to the text: a location past the end becomes the end, so the replacement
  // is appended.
  size_t len = std::min(range.length, s.size() - at);
  s.replace(at, len, toUtf16(replacement));
  return toUtf8(s);
}

std::string dropLastCharacter(std::string_view utf8) {
  if (utf8.empty()) return {};
  size_t end = utf8.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
  return std::string(utf8.substr(0, end));
}

}  // namespace platform
