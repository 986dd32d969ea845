#include "ui_phone/Menu.h"

// Interim shell: the menu's layout and actions arrive with the phone screens.
Menu::Menu() : CityName(std::make_unique<platform::UIButton>()), PathButton(std::make_unique<platform::UIButton>()) {}
Menu::~Menu() = default;
