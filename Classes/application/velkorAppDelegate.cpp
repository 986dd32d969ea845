/*
 * Owns the application object and the root window, and turns the platform's launch, pause,
 * background, resume and terminate callbacks into calls on that object. Launch picks the device
 * kind from whichever root screen was set, creates the Application for it and puts that screen's
 * view in the window. Every other callback does nothing until that Application exists. Going
 * inactive pauses rendering and asks the map view to free memory; entering the background first
 * saves the configuration; termination only saves.
 */
#include "application/velkorAppDelegate.h"

#include "application/Application.h"
#include "application/Globals.h"
#include "map/EAGLView.h"
#include "platform/ui/UIScreen.h"
#include "platform/ui/UIWindow.h"
#include "ui_phone/velkorViewController.h"
#include "ui_tablet/velkorViewController_iPad.h"

velkorAppDelegate::velkorAppDelegate() = default;

velkorAppDelegate::~velkorAppDelegate() {
  viewController.reset();
  viewController_iPad.reset();
  app_.reset();
  window.reset();
}

void velkorAppDelegate::applicationDidFinishLaunching() {
  platform::setIdleTimerDisabled(true);
  // The device is a tablet only when the iPad screen alone is set; with both screens set, or
  // neither, it counts as a phone.
  platform::UIScreen::setDevice(viewController_iPad && !viewController ? platform::DeviceKind::Tablet
                                                                       : platform::DeviceKind::Phone);
  if (!window) window = std::make_shared<platform::UIWindow>(platform::UIScreen::bounds());
  window->makeKeyAndVisible();
  // Showing the root screen loads its view, which restores the configuration.
  if (viewController) {
    app_ = std::make_unique<Application>(kDevicePhone);
    platform::UIView* root = viewController->view();
    window->addSubview(root->shared_from_this());
  } else if (viewController_iPad) {
    app_ = std::make_unique<Application>(kDeviceTablet);
    platform::UIView* root = viewController_iPad->view();
    window->addSubview(root->shared_from_this());
  }
}

void velkorAppDelegate::applicationWillResignActive() {
  if (!app_) return;
  app_->PauseRender();
  if (gMapView) gMapView->FreeSomeMemoryPlease();
}

void velkorAppDelegate::applicationDidEnterBackground() {
  if (!app_) return;
  app_->SaveConfig();
  app_->PauseRender();
  if (gMapView) gMapView->FreeSomeMemoryPlease();
}

void velkorAppDelegate::applicationWillTerminate() {
  if (app_) app_->SaveConfig();
}

void velkorAppDelegate::applicationDidBecomeActive() {
  if (app_) app_->ResumeRender();
}
