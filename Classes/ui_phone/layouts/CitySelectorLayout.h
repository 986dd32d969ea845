#pragma once
// The city selector's layout: a bar with the way back over the table of cities.

#include <memory>

#include "platform/ui/UIView.h"

class CitySelector;

class CitySelectorLayout {
 public:
  static std::shared_ptr<platform::UIView> Build(CitySelector& selector);
};
