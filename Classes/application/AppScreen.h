#pragma once
// What the application object needs of the device's root screen (the phone's screen switcher, the
// tablet's main screen). The root screen makes itself current when it loads and steps down when it
// goes; without one (the tools, tests without screens) the application asks nobody.

class City;

class AppScreen {
 public:
  virtual ~AppScreen() = default;

  // The current city changed: its name and what it offers show, and the transport search and the
  // planner's points start over in it. Its cameras are off by now.
  virtual void cityDidChange(const City& city) = 0;
  // Whether the map is on show now, so that render ticks draw it.
  virtual bool mapOnShow() const = 0;
  // The pending city turned out, once its writer let it go, to be no usable city: it is chosen no
  // more, and the person chooses a city again.
  virtual void chosenCityDropped() {}

  // The root screen, or null.
  static AppScreen* current();
  static void setCurrent(AppScreen* screen);
  // Steps `screen` down, if it is the current one.
  static void resign(const AppScreen* screen);
};
