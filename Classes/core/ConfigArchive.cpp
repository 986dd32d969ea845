/*
 * Converts ConfigData to and from the bytes of a binary property list. Encoding builds every
 * object through BinaryPlistWriter refs and finishes with the root dictionary. Decoding first
 * checks the bytes against kConfigLimits, then parses them with libplist and reads each key
 * leniently, so a value of the wrong kind reads as missing or 0. Cities and search entries use
 * fixed keys and positions. Bookmarks go through the general Value conversion, which is capped at
 * kMaxDepth both ways, with none written as UID 0.
 */
#include "core/ConfigArchive.h"

#include <plist/plist.h>

#include <cctype>
#include <cstdlib>
#include <limits>
#include <memory>

#include "core/BinaryPlistShape.h"
#include "core/BinaryPlistWriter.h"

using platform::Value;

namespace {

// Nesting deeper than this inside a bookmark record is not something this system writes.
constexpr int kMaxDepth = 16;

// Lets PlistPtr free the parsed tree with plist_free on every return path of DecodeConfig.
struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

using Ref = BinaryPlistWriter::Ref;

// Declared ahead because arrays and values recurse into each other.
Ref fromValue(BinaryPlistWriter& w, const Value& v, int depth);

Ref fromArray(BinaryPlistWriter& w, const Value::Array& array, int depth) {
  std::vector<Ref> items;
  items.reserve(array.size());
  // Once depth reaches kMaxDepth, items are written as the null reference rather than their
  // content. At depth 16 every item becomes UID 0, so the array keeps its length but loses what
  // lies below.
  for (const auto& item : array) items.push_back(depth < kMaxDepth ? fromValue(w, item, depth + 1) : w.uid(0));
  return w.array(items);
}

Ref fromValue(BinaryPlistWriter& w, const Value& v, int depth) {
  switch (v.type()) {
    // Null goes out as UID 0, which toValue reads back as a null Value through its default case.
    case Value::Type::Null: return w.uid(0);
    case Value::Type::Bool: return w.boolean(v.asBool());
    case Value::Type::Int: return w.integer(v.asInt64());
    case Value::Type::Double: return w.real(v.asDouble());
    case Value::Type::Text: return w.text(v.text());
    case Value::Type::Bytes: return w.data(v.bytes().data(), v.bytes().size());
    case Value::Type::Array: return fromArray(w, v.array(), depth);
    case Value::Type::Dict: {
      std::vector<std::pair<Ref, Ref>> entries;
      entries.reserve(v.dict().size());
      for (const auto& [key, item] : v.dict())
        entries.emplace_back(w.text(key), depth < kMaxDepth ? fromValue(w, item, depth + 1) : w.uid(0));
      return w.dict(entries);
    }
  }
  // A type the switch does not list is written as the null reference.
  return w.uid(0);
}

// Calls f for each item of an array, in order. The library's walk by index starts from the front
// every time, which a long history would turn quadratic.
template <typename F>
void forEachItem(plist_t array, F&& f) {
  plist_array_iter iter = nullptr;
  // The library allocates the iterator, and it is released with std::free below; with no iterator
  // there is nothing to walk.
  plist_array_new_iter(array, &iter);
  if (!iter) return;
  for (;;) {
    plist_t item = nullptr;
    plist_array_next_item(array, iter, &item);
    // A null item marks the end of the array.
    if (!item) break;
    f(item);
  }
  std::free(iter);
}

// By pointer and length: a damaged file may hold a NUL inside a text, which the copying reader of
// the library treats as a broken invariant and aborts on.
std::string textOf(plist_t node) {
  uint64_t length = 0;
  const char* p = plist_get_string_ptr(node, &length);
  return p ? std::string(p, static_cast<size_t>(length)) : std::string();
}

Value toValue(plist_t node, int depth) {
  if (!node) return Value();
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return Value(b != 0);
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      return Value(static_cast<int64_t>(u));
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      return Value(d);
    }
    case PLIST_STRING: return Value(textOf(node));
    case PLIST_DATA: {
      uint64_t n = 0;
      const auto* p = reinterpret_cast<const uint8_t*>(plist_get_data_ptr(node, &n));
      return Value(p ? Value::Bytes(p, p + n) : Value::Bytes{});
    }
    case PLIST_ARRAY: {
      Value::Array a;
      // Past kMaxDepth the array reads as empty, which matches the depth at which fromArray stops
      // writing content.
      if (depth >= kMaxDepth) return Value(std::move(a));
      a.reserve(plist_array_get_size(node));
      forEachItem(node, [&](plist_t item) { a.push_back(toValue(item, depth + 1)); });
      return Value(std::move(a));
    }
    case PLIST_DICT:
      // A bookmark's saved form holds numbers, texts and arrays only. The library reads dictionary
      // keys only through a call that aborts on a damaged key, so a dictionary here reads as empty.
      return Value(Value::Dict{});
    default: return Value();  // UID (none), dates and anything else
  }
}

// Numbers are read whatever their stored kind, so a file written by another tool with reals or
// booleans still reads; anything else is missing and reads as 0.
bool numberOf(plist_t node, int64_t* out) {
  // On false, *out is left as it was, so intOf's own 0 stands.
  if (!node) return false;
  switch (plist_get_node_type(node)) {
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      *out = static_cast<int64_t>(u);
      return true;
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      // Out of range or not a number would be undefined to convert.
      if (!(d > -9.2e18 && d < 9.2e18)) return false;
      *out = static_cast<int64_t>(d);
      return true;
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      *out = b ? 1 : 0;
      return true;
    }
    default: return false;
  }
}

int64_t intOf(plist_t node) {
  int64_t v = 0;
  // A missing key, a value of another kind or an out-of-range real all give 0.
  return numberOf(node, &v) ? v : 0;
}

int32_t int32Of(plist_t node) {
  int64_t v = intOf(node);
  // Values outside int32 read as 0 instead of being cut down: 3 000 000 000 gives 0, not a
  // negative id.
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return 0;
  return static_cast<int32_t>(v);
}

double realOf(plist_t node) {
  // Only a real keeps its fraction; anything else goes through intOf, so true reads as 1.0 and a
  // missing key as 0.0.
  if (node && plist_get_node_type(node) == PLIST_REAL) {
    double d = 0;
    plist_get_real_val(node, &d);
    return d;
  }
  return static_cast<double>(intOf(node));
}

std::optional<std::string> optTextOf(plist_t node) {
  // Only string nodes count, so a number stored under a text key reads as none.
  if (node && plist_get_node_type(node) == PLIST_STRING) return textOf(node);
  return std::nullopt;
}

Ref encodeCity(BinaryPlistWriter& w, const City& city) {
  std::vector<std::pair<Ref, Ref>> d;
  d.emplace_back(w.text("1"), w.integer(city.idnum));
  d.emplace_back(w.text("2"), w.text(city.Name));
  d.emplace_back(w.text("3"), w.text(city.DBName));
  d.emplace_back(w.text("4"), w.integer(city.SizeDownloaded));
  // The version is written only when set, so decodeCity's optTextOf returns none again on reading.
  if (city.version) d.emplace_back(w.text("6"), w.text(*city.version));
  d.emplace_back(w.text("7"), w.text(city.GpsZone));
  return w.dict(d);
}

CityPtr decodeCity(plist_t d) {
  auto city = std::make_shared<City>();
  city->idnum = int32Of(plist_dict_get_item(d, "1"));
  city->Name = optTextOf(plist_dict_get_item(d, "2")).value_or("");
  city->DBName = optTextOf(plist_dict_get_item(d, "3")).value_or("");
  city->SizeDownloaded = int32Of(plist_dict_get_item(d, "4"));
  city->version = optTextOf(plist_dict_get_item(d, "6"));
  city->GpsZone = SanitizeGpsZone(optTextOf(plist_dict_get_item(d, "7")), city->idnum);
  return city;
}

Ref encodeSearchItem(BinaryPlistWriter& w, const SearchCacheItem& item) {
  Ref a[3];
  int n = 0;
  // Each absent field becomes UID 0, which optTextOf reads back as none; the array is always three
  // items long.
  for (const auto* field : {&item.what, &item.where, &item.idnum}) a[n++] = *field ? w.text(**field) : w.uid(0);
  return w.array(a);
}

SearchCacheItemPtr decodeSearchItem(plist_t a) {
  auto item = std::make_shared<SearchCacheItem>();
  // A shorter array leaves its remaining fields as none, and items past the third are ignored.
  uint32_t n = plist_array_get_size(a);
  std::optional<std::string>* fields[] = {&item->what, &item->where, &item->idnum};
  for (uint32_t i = 0; i < 3 && i < n; ++i) *fields[i] = optTextOf(plist_array_get_item(a, i));
  return item;
}

// Returns null both when the key is missing and when it holds another kind, so callers treat both
// as absent.
plist_t itemOfKind(plist_t root, const char* key, plist_type type) {
  plist_t node = plist_dict_get_item(root, key);
  return node && plist_get_node_type(node) == type ? node : nullptr;
}

}  // namespace

std::string SanitizeGpsZone(const std::optional<std::string>& zone, int idnum) {
  // None or empty takes the default without a log line; anything else is judged by UsableGpsZone,
  // which is given a label naming the city.
  if (!zone || zone->empty()) return City::kDefaultGpsZone;
  return City::UsableGpsZone(*zone, "config.dat: city " + std::to_string(idnum));
}

std::string EncodeConfig(const ConfigData& config) {
  BinaryPlistWriter w;
  std::vector<std::pair<Ref, Ref>> root;
  auto put = [&](const char* key, Ref value) { root.emplace_back(w.text(key), value); };
  // The four numbers are always written. Lists and texts are written only when set, so decoding
  // can tell an absent list from an empty one.
  put("City", w.integer(config.City));
  put("Zoom", w.integer(config.Zoom));
  put("PosX", w.real(config.PosX));
  put("PosY", w.real(config.PosY));
  if (config.SearchCache) {
    std::vector<Ref> a;
    a.reserve(config.SearchCache->size());
    for (const auto& item : *config.SearchCache)
      if (item) a.push_back(encodeSearchItem(w, *item));
    put("SearchCache", w.array(a));
  }
  if (config.CityArray) {
    std::vector<Ref> a;
    a.reserve(config.CityArray->size());
    for (const auto& city : *config.CityArray)
      if (city) a.push_back(encodeCity(w, *city));
    put("CityArray", w.array(a));
  }
  // The bookmark list itself is at depth 0, so its records may nest kMaxDepth levels below it.
  if (config.Bookmarks) put("Bookmarks", fromArray(w, *config.Bookmarks, 0));
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"APILogin", &config.APILogin}, {"APIPass", &config.APIPass}, {"RSAKey", &config.RSAKey},
      {"RSAAPILogin", &config.RSAAPILogin}};
  for (const auto& [key, text] : texts)
    if (*text) put(key, w.text(**text));
  return w.finish(w.dict(root));
}

BinaryPlistShape CheckConfigShape(const uint8_t* data, size_t size) {
  return CheckBinaryPlist(data, size, kConfigLimits);
}

std::optional<ConfigData> DecodeConfig(const uint8_t* data, size_t size) {
  // The parser recurses once per level and allocates per object: what it is handed must fit first.
  if (CheckConfigShape(data, size) != BinaryPlistShape::Fits) return std::nullopt;
  plist_t parsed = nullptr;
  // If the parse fails, parsed stays null and the check below returns none.
  plist_from_bin(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &parsed);
  PlistPtr root(parsed);
  // A root of any other kind is refused as a whole, rather than read as an empty config.
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  plist_t r = root.get();

  ConfigData config;
  config.City = intOf(plist_dict_get_item(r, "City"));
  config.Zoom = intOf(plist_dict_get_item(r, "Zoom"));
  config.PosX = realOf(plist_dict_get_item(r, "PosX"));
  config.PosY = realOf(plist_dict_get_item(r, "PosY"));
  if (plist_t a = itemOfKind(r, "SearchCache", PLIST_ARRAY)) {
    config.SearchCache.emplace();
    forEachItem(a, [&](plist_t item) {
      // Entries of another kind are skipped, so one damaged entry drops only itself and the rest
      // of the history still reads.
      if (plist_get_node_type(item) == PLIST_ARRAY) config.SearchCache->push_back(decodeSearchItem(item));
    });
  }
  if (plist_t a = itemOfKind(r, "CityArray", PLIST_ARRAY)) {
    config.CityArray.emplace();
    forEachItem(a, [&](plist_t item) {
      if (plist_get_node_type(item) == PLIST_DICT) config.CityArray->push_back(decodeCity(item));
    });
  }
  // toValue at depth 0 on an array node returns an array, so .array() is taken on a value of that
  // kind.
  if (plist_t a = itemOfKind(r, "Bookmarks", PLIST_ARRAY)) config.Bookmarks = toValue(a, 0).array();
  config.APILogin = optTextOf(plist_dict_get_item(r, "APILogin"));
  config.APIPass = optTextOf(plist_dict_get_item(r, "APIPass"));
  config.RSAKey = optTextOf(plist_dict_get_item(r, "RSAKey"));
  config.RSAAPILogin = optTextOf(plist_dict_get_item(r, "RSAAPILogin"));
  return config;
}
