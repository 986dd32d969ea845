#pragma once
// The application delegate: creates the application object for the device whose root screen exists
// and turns the platform's life-cycle events into pausing, saving and resuming.

#include <memory>

#include "platform/ui/ApplicationMain.h"
#include "platform/ui/UIWindow.h"

class Application;
class velkorViewController;
class velkorViewController_iPad;

class velkorAppDelegate : public platform::ApplicationDelegate {
 public:
  velkorAppDelegate();
  ~velkorAppDelegate() override;

  void applicationDidFinishLaunching() override;
  void applicationWillResignActive() override;
  void applicationDidEnterBackground() override;
  void applicationWillTerminate() override;
  void applicationDidBecomeActive() override;

  // Exactly one root screen is set before launch; it decides the device type.
  std::unique_ptr<velkorViewController> viewController;
  std::unique_ptr<velkorViewController_iPad> viewController_iPad;
  // The screen's window: the host may set it before launch (a real window shows it); otherwise one of
  // the device's size is made at launch. It is the key window from launch on.
  std::shared_ptr<platform::UIWindow> window;

 private:
  std::unique_ptr<Application> app_;
};
