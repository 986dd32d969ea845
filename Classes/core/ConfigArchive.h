#pragma once
// The byte form of config.dat: a binary property list whose root dictionary holds the keys "City",
// "Zoom", "PosX", "PosY", "SearchCache", "CityArray", "Bookmarks" and, when set, "APILogin", "APIPass",
// "RSAKey", "RSAAPILogin". A city is a dictionary under "1" idnum, "2" Name, "3" DBName,
// "4" SizeDownloaded, "6" version, "7" GpsZone; a search history entry is the array [what, where, idnum];
// a bookmark is kept as the array it was handed over as. None inside an array is the UID 0, the null
// reference of keyed archives.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/BinaryPlistShape.h"
#include "core/City.h"
#include "core/SearchCacheItem.h"
#include "platform/base/Value.h"

struct ConfigData {
  // Missing numbers read as 0, missing lists and texts as none.
  int64_t City = 0;
  int64_t Zoom = 0;
  double PosX = 0;
  double PosY = 0;
  std::optional<std::vector<SearchCacheItemPtr>> SearchCache;
  std::optional<std::vector<CityPtr>> CityArray;
  std::optional<platform::Value::Array> Bookmarks;
  std::optional<std::string> APILogin;
  std::optional<std::string> APIPass;
  std::optional<std::string> RSAKey;
  std::optional<std::string> RSAAPILogin;
};

// The most config.dat may be: far above what use fills (a history of 200 000 searches is 13 MB and
// 1 million objects, 200 000 recent-search records 24 MB and 2.6 million), far below what would
// exhaust the parser's stack or the memory of a device. This system writes nothing nested deeper
// than 18 levels (a bookmark record nests at most 16 below the root and its list).
inline constexpr BinaryPlistLimits kConfigLimits{.maxBytes = 32u << 20, .maxDepth = 32, .maxObjects = 4'000'000};

// The binary property list of `config`, in time linear in its size.
std::string EncodeConfig(const ConfigData& config);

// Whether config.dat's bytes are within kConfigLimits, found without parsing them.
BinaryPlistShape CheckConfigShape(const uint8_t* data, size_t size);

// Reads config.dat's bytes. None when they are not a binary property list with a dictionary at the
// root, or not within kConfigLimits; inside it, a value of the wrong kind reads as missing. Safe on
// any input, in time linear in its size.
std::optional<ConfigData> DecodeConfig(const uint8_t* data, size_t size);

// A UTM zone as stored for city `idnum`: a zone 1 to 60, optionally with N or S, is kept as it
// stands; none or empty becomes "46", and so (with a log line) does anything else.
std::string SanitizeGpsZone(const std::optional<std::string>& zone, int idnum);
