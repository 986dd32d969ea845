#pragma once
// The pictures every bar of the phone is drawn with: "BarBack.png" stretched over each tool bar, and
// "NavigationBar.png" over each navigation bar tagged 10 (other navigation bars keep their own look).

#include "platform/graphics/Canvas.h"

namespace platform {
class UINavigationBar;
class UIToolbar;
}  // namespace platform

// Installs both drawings for every bar of the process.
void InstallBarImages();

// What the installed drawings do; true when the bar was drawn here.
bool DrawToolbarImage(platform::UIToolbar& bar, platform::Canvas& canvas);
bool DrawNavigationBarImage(platform::UINavigationBar& bar, platform::Canvas& canvas);

// The tag of the navigation bars that show the picture.
constexpr int kNavigationBarImageTag = 10;
