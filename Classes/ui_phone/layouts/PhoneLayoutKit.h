#pragma once
// The pieces the phone's layout builders are made of, so that every screen looks alike: the screen's
// background, its navigation bar (tagged for the bar picture), bar buttons, labels and big buttons.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/BarItemButton.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIView.h"

namespace phonelayout {

// A phone screen's size, the status bar excluded.
constexpr float kScreenWidth = 320, kScreenHeight = 460, kBarHeight = 44;

// The screen's own view, in the light grey of the phone's lists.
std::shared_ptr<platform::UIView> ScreenView();
platform::UIColor ScreenColor();

// A navigation bar across the top with one item titled `title`, tagged to be drawn with the picture.
std::shared_ptr<platform::UINavigationBar> NavigationBar(const std::string& title);

// A bar button shaped as a back arrow (back) or a rounded bar button, calling `action` on a tap.
std::shared_ptr<platform::BarItemButton> BarButton(const std::string& title, bool back, std::function<void()> action);
// Puts a view on the left or right of the bar's top item.
void SetLeftView(platform::UINavigationBar& bar, const platform::UIViewPtr& view);
void SetRightView(platform::UINavigationBar& bar, const platform::UIViewPtr& view);

std::shared_ptr<platform::UILabel> Label(platform::CGRect frame, const std::string& text, double size, bool bold,
                                         platform::UIColor color = platform::UIColor::blackColor(),
                                         platform::UITextAlignment align = platform::UITextAlignmentLeft);

// A big rounded button of a list of choices.
std::shared_ptr<platform::UIButton> ChoiceButton(platform::CGRect frame, const std::string& title,
                                                 std::function<void()> action);

}  // namespace phonelayout
