#pragma once
// The phone's main menu.

#include <memory>

#include "platform/ui/Controls.h"
#include "ui_phone/BaseViewController.h"

class Menu : public BaseViewController {
 public:
  Menu();
  ~Menu() override;

  // Its title shows the current city's name.
  std::unique_ptr<platform::UIButton> CityName;
  // Route planning; enabled only when the current city has transport data.
  std::unique_ptr<platform::UIButton> PathButton;
};
