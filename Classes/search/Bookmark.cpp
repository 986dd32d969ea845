/*
 * Saves a bookmark as an array of Values with a version number in front and reads it back. Load
 * accepts version 1 without a city and version 2 with one, and takes numbers stored as integers or
 * as whole reals. GetSearchItem rebuilds a search hit from Parameters, and SplitPair splits a name
 * into two parts at the pair separator.
 */
#include "search/Bookmark.h"

#include <cmath>
#include <limits>

using platform::Value;

namespace {

// Save always writes this version, with CityId in slot 6.
constexpr int64_t kSavedVersion = 2;

// A whole number that fits an int: integers, and reals without a fraction (another writer may have
// stored numbers as reals).
bool wholeNumber(const Value& v, int* out) {
  double d = 0;
  switch (v.type()) {
    case Value::Type::Int: d = static_cast<double>(v.asInt64()); break;
    case Value::Type::Double: d = v.asDouble(); break;
    default: return false;
  }
  // Example: 3.0 gives 3, while 3.5 and 1e10 (beyond int) are refused.
  if (!std::isfinite(d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
      d > std::numeric_limits<int>::max())
    return false;
  *out = static_cast<int>(d);
  return true;
}

}  // namespace

Value::Array Bookmark::Save() const {
  return {Value(kSavedVersion), Value(Type), Value(Index), Value(Name), Value(Key), Value(Parameters), Value(CityId)};
}

bool Bookmark::Load(const Value::Array& saved) {
  // Six slots is the version 1 layout; version 2 needs a seventh slot, checked below.
  if (saved.size() < 6) return false;
  int version = 0, type = 0, index = 0, city = 0;
  if (!wholeNumber(saved[0], &version)) return false;
  if (version == 2) {
    if (saved.size() < 7 || !wholeNumber(saved[6], &city)) return false;
  } else if (version != 1) {
    return false;
  }
  if (!wholeNumber(saved[1], &type) || !wholeNumber(saved[2], &index)) return false;
  // Every field is checked before any member is set, so a failed Load leaves the bookmark as it
  // was.
  if (!saved[3].isText() || !saved[4].isText() || !saved[5].isArray()) return false;
  Type = type;
  Index = index;
  Name = saved[3].text();
  Key = saved[4].text();
  Parameters = saved[5].array();
  // Version 1 knew no cities: 0 matches none, so such a bookmark is kept and saved but never listed.
  CityId = version == 2 ? city : 0;
  return true;
}

std::optional<SearchItem> Bookmark::GetSearchItem() const {
  // Slots 0 to 4 are required; slots 5 and 6, x and y, are optional.
  if (Parameters.size() < 5) return std::nullopt;
  const Value& name = Parameters[1];
  const Value& type = Parameters[2];
  if (!name.isText() || !type.isText() || !Parameters[3].isNumber() || !Parameters[4].isNumber()) return std::nullopt;
  SearchItem item;
  // The id is copied as whatever Value it is, with no type check.
  item.idnum = Parameters[0];
  item.Name = name.text();
  item.Type = type.text();
  item.uuid = Parameters[3].asInt();
  item.goid = Parameters[4].asInt();
  if (Parameters.size() > 5) item.x = static_cast<float>(Parameters[5].asInt());
  if (Parameters.size() > 6) item.y = static_cast<float>(Parameters[6].asInt());
  return item;
}

std::optional<std::pair<std::string, std::string>> Bookmark::SplitPair(const std::string& name) {
  const std::string sep = kPairSeparator;
  // Example: "A", the separator, then "B" gives ("A", "B"); a separator at either end gives an
  // empty part.
  size_t at = name.find(sep);
  if (at == std::string::npos) return std::nullopt;
  // A third part makes it no pair.
  if (name.find(sep, at + sep.size()) != std::string::npos) return std::nullopt;
  return std::make_pair(name.substr(0, at), name.substr(at + sep.size()));
}
