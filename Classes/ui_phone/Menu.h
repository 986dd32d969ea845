#pragma once
// The phone's main menu: the current city (a tap chooses another) and the ways into every screen.

#include <memory>

#include "platform/ui/UIButton.h"
#include "ui_phone/BaseViewController.h"

class Menu : public BaseViewController {
 public:
  Menu();
  ~Menu() override;
  void loadView() override;

  // Its title shows the current city's name; a tap opens the city selector.
  std::shared_ptr<platform::UIButton> CityName;
  // Route planning; enabled only when the current city has transport data.
  std::shared_ptr<platform::UIButton> PathButton;

  // Each switches forward to its screen.
  void ShowPathFinding(platform::UIControl* sender = nullptr);
  void ShowBookmarks(platform::UIControl* sender = nullptr);
  void SelectCity(platform::UIControl* sender = nullptr);
  void AboutClick(platform::UIControl* sender = nullptr);
  void ConfigClick(platform::UIControl* sender = nullptr);
  void SearchFirmClick(platform::UIControl* sender = nullptr);
  void MapClick(platform::UIControl* sender = nullptr);
};
