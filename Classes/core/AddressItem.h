#pragma once
// One office of a firm card.

#include <string>
#include <vector>

#include "core/SearchItem.h"

class AddressItem : public SearchItem {
 public:
  std::vector<std::string> Phones;
  std::vector<std::string> Faxes;
  std::vector<std::string> WorkTime;
};

using AddressItemPtr = std::shared_ptr<AddressItem>;
