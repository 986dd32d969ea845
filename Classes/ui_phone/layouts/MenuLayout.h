#pragma once
// The menu's layout: the city button and one button a screen, wired to the menu's actions.

#include <memory>

#include "platform/ui/UIView.h"

class Menu;

class MenuLayout {
 public:
  // Creates the view, fills the menu's outlets and wires its actions.
  static std::shared_ptr<platform::UIView> Build(Menu& menu);
  // The city button's title before any city is chosen.
  static const char* const kNoCityTitle;
};
