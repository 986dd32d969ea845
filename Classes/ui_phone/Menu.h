#pragma once
// The phone's main menu.

#include <memory>

#include "platform/ui/UIButton.h"
#include "ui_phone/BaseViewController.h"

class Menu : public BaseViewController {
 public:
  Menu();
  ~Menu() override;

  // Its title shows the current city's name.
  std::shared_ptr<platform::UIButton> CityName;
  // Route planning; enabled only when the current city has transport data.
  std::shared_ptr<platform::UIButton> PathButton;
};
