#pragma once
// The value types the views are written in: points, sizes and rectangles in points, index paths of
// tables, and UTF-16 ranges of texts (the units a text view's edits and every character rule count).

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/graphics/Geometry.h"

namespace platform {

using CGFloat = float;
using CGPoint = Point;
using CGSize = Size;
using CGRect = Rect;

inline CGPoint CGPointMake(float x, float y) { return {x, y}; }
inline CGSize CGSizeMake(float w, float h) { return {w, h}; }
inline CGRect CGRectMake(float x, float y, float w, float h) { return {{x, y}, {w, h}}; }
inline CGRect CGRectZero() { return {}; }

inline float CGRectGetMinX(const CGRect& r) { return r.origin.x; }
inline float CGRectGetMinY(const CGRect& r) { return r.origin.y; }
inline float CGRectGetMaxX(const CGRect& r) { return r.origin.x + r.size.width; }
inline float CGRectGetMaxY(const CGRect& r) { return r.origin.y + r.size.height; }
inline float CGRectGetMidX(const CGRect& r) { return r.origin.x + r.size.width / 2; }
inline float CGRectGetMidY(const CGRect& r) { return r.origin.y + r.size.height / 2; }

// Half-open: a point on the right or bottom edge is outside.
inline bool CGRectContainsPoint(const CGRect& r, CGPoint p) {
  return p.x >= r.origin.x && p.y >= r.origin.y && p.x < CGRectGetMaxX(r) && p.y < CGRectGetMaxY(r);
}
// The common part; an empty rectangle (zero size) when they do not meet.
CGRect CGRectIntersection(const CGRect& a, const CGRect& b);
// The smallest rectangle holding both; an empty one adds nothing.
CGRect CGRectUnion(const CGRect& a, const CGRect& b);
inline bool CGRectIsEmpty(const CGRect& r) { return r.size.width <= 0 || r.size.height <= 0; }
inline bool operator==(const CGPoint& a, const CGPoint& b) { return a.x == b.x && a.y == b.y; }
inline bool operator==(const CGSize& a, const CGSize& b) { return a.width == b.width && a.height == b.height; }
inline bool operator==(const CGRect& a, const CGRect& b) { return a.origin == b.origin && a.size == b.size; }

struct NSIndexPath {
  int section = 0;
  int row = 0;
  static NSIndexPath indexPathForRow(int row, int section) { return {section, row}; }
  bool operator==(const NSIndexPath&) const = default;
  auto operator<=>(const NSIndexPath&) const = default;
};

// A run of UTF-16 units.
struct NSRange {
  size_t location = 0;
  size_t length = 0;
  bool operator==(const NSRange&) const = default;
};

// The length of a UTF-8 text in UTF-16 units: what every character threshold of the screens counts.
size_t utf16Length(std::string_view utf8);
// Replaces the UTF-16 range of a UTF-8 text; a range past the end is cut to the end.
std::string replaceUtf16Range(std::string_view utf8, NSRange range, std::string_view replacement);
// The text without its last character (a whole code point, never half of a pair).
std::string dropLastCharacter(std::string_view utf8);

}  // namespace platform
