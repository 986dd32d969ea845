/*
 * Holds three optional text fields, each absent until set, shared through SearchCacheItemPtr.
 */
#pragma once
// One search history entry.

#include <memory>
#include <optional>
#include <string>

class SearchCacheItem {
 public:
  std::optional<std::string> what;
  std::optional<std::string> where;
  std::optional<std::string> idnum;
};

using SearchCacheItemPtr = std::shared_ptr<SearchCacheItem>;
