#pragma once
// A search result or map object shown in lists.

#include <memory>
#include <string>

#include "platform/base/Value.h"

class SearchItem {
 public:
  virtual ~SearchItem() = default;
  platform::Value idnum;  // firm, rubric, address, stop or route id; null when none
  std::string Name;
  int uuid = 0;  // map object id, 0 none
  int goid = 0;  // map object group id, 0 none
  std::string Type;  // "f", "r", "house", "street", "bus", "route", ...
  float x = 0;
  float y = 0;
};

using SearchItemPtr = std::shared_ptr<SearchItem>;
