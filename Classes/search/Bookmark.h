#pragma once
// One favourite or last search. Its saved form inside config.dat is the array
// [record version 2, Type, Index, Name, Key, Parameters, CityId]; version 1 records lack CityId.

#include <memory>
#include <optional>
#include <string>

#include "core/SearchItem.h"
#include "platform/base/Value.h"

class Bookmark {
 public:
  // The kinds a bookmark records.
  enum Kind {
    kFavorite = 0,
    kWhat = 1,
    kWhere = 2,
    kRouteNumber = 3,
    kStopName = 4,
    kStartEnd = 5,
    kWhatWhere = 6,
    kFirmCard = 7,
    kAddress = 8,
    kStop = 9,
  };
  // What joins the two texts of kinds 5 and 6.
  static constexpr const char* kPairSeparator = "#!#";

  int Type = 0;
  std::string Key;
  std::string Name;
  int CityId = 0;
  int Index = 0;
  // [idnum, Name, item Type, uuid, goid] and, for a chosen stop, [x, y]; empty for kinds that reopen
  // from Name alone.
  platform::Value::Array Parameters;

  platform::Value::Array Save() const;
  // Fills the record from a saved form. False, leaving the record as it was, when the form is not
  // one this system writes: a version other than 1 or 2, too few values, or values of the wrong kind.
  bool Load(const platform::Value::Array& saved);
  // The item the bookmark reopens; none when Parameters do not hold five usable values.
  std::optional<SearchItem> GetSearchItem() const;

  // The two texts of a kind 5 or 6 Name; none unless it splits into exactly two.
  static std::optional<std::pair<std::string, std::string>> SplitPair(const std::string& name);
};

using BookmarkPtr = std::shared_ptr<Bookmark>;
