#pragma once
// The phone's root screen: owns every phone screen and shows one at a time.

#include <memory>

class BaseViewController;
class Menu;
class MapViewer;
class TransportViewController;

class velkorViewController {
 public:
  velkorViewController();
  ~velkorViewController();
  velkorViewController(const velkorViewController&) = delete;
  velkorViewController& operator=(const velkorViewController&) = delete;

  // Creates the screens, publishes them, restores the configuration and shows the menu.
  void viewDidLoad();

  // The screen on show.
  BaseViewController* currentView = nullptr;

 private:
  std::unique_ptr<Menu> menu_;
  std::unique_ptr<TransportViewController> transport_;
  std::unique_ptr<MapViewer> map_;
};
