#include "core/ConfigArchive.h"

#include <plist/plist.h>

#include <cctype>
#include <limits>
#include <memory>

using platform::Value;

namespace {

// Nesting deeper than this inside a bookmark record is not something this system writes.
constexpr int kMaxDepth = 16;

struct PlistFree {
  void operator()(plist_t p) const { plist_free(p); }
};
using PlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistFree>;

plist_t newText(const std::string& s) { return plist_new_string(s.c_str()); }
plist_t newNone() { return plist_new_uid(0); }

plist_t fromValue(const Value& v, int depth) {
  switch (v.type()) {
    case Value::Type::Null: return newNone();
    case Value::Type::Bool: return plist_new_bool(v.asBool() ? 1 : 0);
    case Value::Type::Int: return plist_new_uint(static_cast<uint64_t>(v.asInt64()));
    case Value::Type::Double: return plist_new_real(v.asDouble());
    case Value::Type::Text: return newText(v.text());
    case Value::Type::Bytes:
      return plist_new_data(reinterpret_cast<const char*>(v.bytes().data()), v.bytes().size());
    case Value::Type::Array: {
      plist_t a = plist_new_array();
      for (const auto& item : v.array())
        plist_array_append_item(a, depth < kMaxDepth ? fromValue(item, depth + 1) : newNone());
      return a;
    }
    case Value::Type::Dict: {
      plist_t d = plist_new_dict();
      for (const auto& [key, item] : v.dict())
        plist_dict_set_item(d, key.c_str(), depth < kMaxDepth ? fromValue(item, depth + 1) : newNone());
      return d;
    }
  }
  return newNone();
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
      if (depth >= kMaxDepth) return Value(std::move(a));
      uint32_t n = plist_array_get_size(node);
      a.reserve(n);
      for (uint32_t i = 0; i < n; ++i) a.push_back(toValue(plist_array_get_item(node, i), depth + 1));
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
  return numberOf(node, &v) ? v : 0;
}

int32_t int32Of(plist_t node) {
  int64_t v = intOf(node);
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min()) return 0;
  return static_cast<int32_t>(v);
}

double realOf(plist_t node) {
  if (node && plist_get_node_type(node) == PLIST_REAL) {
    double d = 0;
    plist_get_real_val(node, &d);
    return d;
  }
  return static_cast<double>(intOf(node));
}

std::optional<std::string> optTextOf(plist_t node) {
  if (node && plist_get_node_type(node) == PLIST_STRING) return textOf(node);
  return std::nullopt;
}

plist_t encodeCity(const City& city) {
  plist_t d = plist_new_dict();
  plist_dict_set_item(d, "1", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(city.idnum))));
  plist_dict_set_item(d, "2", newText(city.Name));
  plist_dict_set_item(d, "3", newText(city.DBName));
  plist_dict_set_item(d, "4", plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(city.SizeDownloaded))));
  if (city.version) plist_dict_set_item(d, "6", newText(*city.version));
  plist_dict_set_item(d, "7", newText(city.GpsZone));
  return d;
}

CityPtr decodeCity(plist_t d) {
  auto city = std::make_shared<City>();
  city->idnum = int32Of(plist_dict_get_item(d, "1"));
  city->Name = optTextOf(plist_dict_get_item(d, "2")).value_or("");
  city->DBName = optTextOf(plist_dict_get_item(d, "3")).value_or("");
  city->SizeDownloaded = int32Of(plist_dict_get_item(d, "4"));
  city->version = optTextOf(plist_dict_get_item(d, "6"));
  city->GpsZone = SanitizeGpsZone(optTextOf(plist_dict_get_item(d, "7")));
  return city;
}

plist_t encodeSearchItem(const SearchCacheItem& item) {
  plist_t a = plist_new_array();
  for (const auto* field : {&item.what, &item.where, &item.idnum})
    plist_array_append_item(a, *field ? newText(**field) : newNone());
  return a;
}

SearchCacheItemPtr decodeSearchItem(plist_t a) {
  auto item = std::make_shared<SearchCacheItem>();
  uint32_t n = plist_array_get_size(a);
  std::optional<std::string>* fields[] = {&item->what, &item->where, &item->idnum};
  for (uint32_t i = 0; i < 3 && i < n; ++i) *fields[i] = optTextOf(plist_array_get_item(a, i));
  return item;
}

plist_t itemOfKind(plist_t root, const char* key, plist_type type) {
  plist_t node = plist_dict_get_item(root, key);
  return node && plist_get_node_type(node) == type ? node : nullptr;
}

}  // namespace

std::string SanitizeGpsZone(const std::optional<std::string>& zone) {
  if (!zone || zone->empty() || zone->size() > 2) return "46";
  int value = 0;
  for (char c : *zone) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return "46";
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > 60) return "46";
  return std::to_string(value);
}

std::string EncodeConfig(const ConfigData& config) {
  PlistPtr root(plist_new_dict());
  plist_t r = root.get();
  plist_dict_set_item(r, "City", plist_new_uint(static_cast<uint64_t>(config.City)));
  plist_dict_set_item(r, "Zoom", plist_new_uint(static_cast<uint64_t>(config.Zoom)));
  plist_dict_set_item(r, "PosX", plist_new_real(config.PosX));
  plist_dict_set_item(r, "PosY", plist_new_real(config.PosY));
  if (config.SearchCache) {
    plist_t a = plist_new_array();
    for (const auto& item : *config.SearchCache)
      if (item) plist_array_append_item(a, encodeSearchItem(*item));
    plist_dict_set_item(r, "SearchCache", a);
  }
  if (config.CityArray) {
    plist_t a = plist_new_array();
    for (const auto& city : *config.CityArray)
      if (city) plist_array_append_item(a, encodeCity(*city));
    plist_dict_set_item(r, "CityArray", a);
  }
  if (config.Bookmarks) plist_dict_set_item(r, "Bookmarks", fromValue(Value(*config.Bookmarks), 0));
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {"APILogin", &config.APILogin}, {"APIPass", &config.APIPass}, {"RSAKey", &config.RSAKey},
      {"RSAAPILogin", &config.RSAAPILogin}};
  for (const auto& [key, text] : texts)
    if (*text) plist_dict_set_item(r, key, newText(**text));

  char* out = nullptr;
  uint32_t length = 0;
  plist_to_bin(r, &out, &length);
  if (!out) return {};
  std::string bytes(out, length);
  plist_to_bin_free(out);
  return bytes;
}

std::optional<ConfigData> DecodeConfig(const uint8_t* data, size_t size) {
  if (!data || size < 8 || size > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  plist_t parsed = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size), &parsed);
  PlistPtr root(parsed);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT) return std::nullopt;
  plist_t r = root.get();

  ConfigData config;
  config.City = intOf(plist_dict_get_item(r, "City"));
  config.Zoom = intOf(plist_dict_get_item(r, "Zoom"));
  config.PosX = realOf(plist_dict_get_item(r, "PosX"));
  config.PosY = realOf(plist_dict_get_item(r, "PosY"));
  if (plist_t a = itemOfKind(r, "SearchCache", PLIST_ARRAY)) {
    config.SearchCache.emplace();
    uint32_t n = plist_array_get_size(a);
    for (uint32_t i = 0; i < n; ++i) {
      plist_t item = plist_array_get_item(a, i);
      if (item && plist_get_node_type(item) == PLIST_ARRAY) config.SearchCache->push_back(decodeSearchItem(item));
    }
  }
  if (plist_t a = itemOfKind(r, "CityArray", PLIST_ARRAY)) {
    config.CityArray.emplace();
    uint32_t n = plist_array_get_size(a);
    for (uint32_t i = 0; i < n; ++i) {
      plist_t item = plist_array_get_item(a, i);
      if (item && plist_get_node_type(item) == PLIST_DICT) config.CityArray->push_back(decodeCity(item));
    }
  }
  if (plist_t a = itemOfKind(r, "Bookmarks", PLIST_ARRAY)) config.Bookmarks = toValue(a, 0).array();
  config.APILogin = optTextOf(plist_dict_get_item(r, "APILogin"));
  config.APIPass = optTextOf(plist_dict_get_item(r, "APIPass"));
  config.RSAKey = optTextOf(plist_dict_get_item(r, "RSAKey"));
  config.RSAAPILogin = optTextOf(plist_dict_get_item(r, "RSAAPILogin"));
  return config;
}
