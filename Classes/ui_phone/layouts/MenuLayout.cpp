/*
 * Builds the menu: a title bar, a city button that starts titled kNoCityTitle and calls
 * SelectCity, then six choice buttons in a column, each calling its Menu action. Only the city
 * button and the path-finding button are stored on the Menu and registered under "Menu".
 */
#include "ui_phone/layouts/MenuLayout.h"

#include "platform/ui/OutletRegistry.h"
#include "ui_phone/Menu.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"

using namespace platform;
using namespace phonelayout;

const char* const MenuLayout::kNoCityTitle = "Выбрать город";

std::shared_ptr<UIView> MenuLayout::Build(Menu& menu) {
  auto view = ScreenView();
  view->addSubview(NavigationBar("VelKor"));
  view->addSubview(Label(CGRectMake(22, 54, 276, 20), "Город", 14, false, UIColor(0.35, 0.38, 0.43)));

  Menu* m = &menu;
  menu.CityName = ChoiceButton(CGRectMake(20, 76, 280, 44), kNoCityTitle, [m] { m->SelectCity(nullptr); });
  view->addSubview(menu.CityName);

  struct Choice {
    const char* title;
    void (Menu::*action)(UIControl*);
  };
  const Choice choices[] = {
      {"Поиск организаций", &Menu::SearchFirmClick}, {"Карта", &Menu::MapClick},
      {"Поиск пути", &Menu::ShowPathFinding},         {"Закладки", &Menu::ShowBookmarks},
      {"Настройки", &Menu::ConfigClick},              {"О программе", &Menu::AboutClick},
  };
  // Buttons 44 high step down by 52, leaving 8 points between them: y 140, 192, 244, 296, 348 and
  // 400. The last one ends at 444, within the 460-high screen.
  float y = 140;
  for (const auto& c : choices) {
    // The member pointer is copied out so the closure holds it by value rather than reaching
    // through c into the local array, which ends with Build.
    auto action = c.action;
    auto b = ChoiceButton(CGRectMake(20, y, 280, 44), c.title, [m, action] { (m->*action)(nullptr); });
    // The path button is picked by its action, not its position, so reordering the choices keeps
    // the outlet right.
    if (action == &Menu::ShowPathFinding) menu.PathButton = b;
    view->addSubview(b);
    y += 52;
  }
  OutletRegistry::registerOutlet("Menu", "CityName", menu.CityName);
  OutletRegistry::registerOutlet("Menu", "PathButton", menu.PathButton);
  return view;
}
