#pragma once
// The phone's root screen: owns every phone screen and slides whole screens sideways, one on show.

#include <memory>
#include <vector>

#include "application/AppScreen.h"
#include "platform/ui/UIViewController.h"

class BaseViewController;

class velkorViewController : public platform::UIViewController, public AppScreen {
 public:
  velkorViewController();
  ~velkorViewController() override;

  // A view of the screen less the status bar.
  void loadView() override;
  // Creates the screens, publishes them, restores the configuration and shows the menu, then the
  // city selector when there is no city to show.
  void viewDidLoad() override;

  // Appends a screen (the root keeps it), at origin (0, 0) and taking no touches; returns it.
  template <typename Screen>
  Screen* addView(std::unique_ptr<Screen> screen) {
    Screen* s = screen.get();
    adopt(std::move(screen));
    return s;
  }

  // The screen switch, animated, forward from the right or back from the left.
  void ShowView(BaseViewController* screen, bool forward) { ShowScreen(screen, forward, true); }
  // The same with the animation optional; without it neither Show nor Hide is sent. Named apart from
  // the screens' own sub-view switch, whose booleans come in the other order.
  void ShowScreen(BaseViewController* screen, bool forward, bool animated);
  // Back to the screen before the last switch, when there was one.
  void ShowPrevView(bool forward);
  bool IsPrevView(const BaseViewController* screen) const { return prevView2 == screen; }
  // Redirects where back leads.
  void SetPrevView(BaseViewController* screen) { prevView2 = screen; }

  // The menu shows the city's name and offers the planner only where the city has transport; the
  // transport panels start over with the current position as the start.
  void cityDidChange(const City& city) override;
  // The map is drawn only while its screen is the one on show.
  bool mapOnShow() const override;
  // The menu names no city any more, and the city selector comes up, as at a first start.
  void chosenCityDropped() override;

  // The screens in the order they were added.
  std::vector<std::unique_ptr<BaseViewController>> views;
  // The screen current before the last switch (the switch itself uses it).
  BaseViewController* prevView = nullptr;
  // Where back leads: the previous screen, unless redirected.
  BaseViewController* prevView2 = nullptr;
  // The screen on show.
  BaseViewController* currentView = nullptr;

 private:
  void adopt(std::unique_ptr<BaseViewController> screen);
  std::unique_ptr<BaseViewController> transport_;
};
