#pragma once
// A start or end point of route planning.

#include <memory>
#include <string>

class CheckPointItem {
 public:
  enum Kind { kStop = 0, kHouse = 1, kCurrentPosition = 2 };
  std::string Name;
  int type = kStop;
  float x = 0;
  float y = 0;
  int guid = 0;
};

using CheckPointItemPtr = std::shared_ptr<CheckPointItem>;
