/*
 * Builds the city selector: a bar whose back button calls OnBackMenu, over a white table that
 * fills the rest of the screen. The CitySelector is the table's data source and delegate. The
 * table and the back button are stored on the selector and registered under "CitySelector".
 */
#include "ui_phone/layouts/CitySelectorLayout.h"

#include "platform/ui/OutletRegistry.h"
#include "ui_phone/CitySelector.h"
#include "ui_phone/layouts/PhoneLayoutKit.h"

using namespace platform;
using namespace phonelayout;

std::shared_ptr<UIView> CitySelectorLayout::Build(CitySelector& selector) {
  auto view = ScreenView();
  auto bar = NavigationBar("Выбор города");
  CitySelector* s = &selector;
  selector.BackButton = BarButton("  Меню", true, [s] { s->OnBackMenu(nullptr); });
  SetLeftView(*bar, selector.BackButton);
  view->addSubview(bar);

  selector.CityTable = std::make_shared<UITableView>(CGRectMake(0, kBarHeight, kScreenWidth, kScreenHeight - kBarHeight));
  selector.CityTable->setBackgroundColor(UIColor::whiteColor());
  selector.CityTable->setRowHeight(44);
  selector.CityTable->setDataSource(&selector);
  selector.CityTable->setDelegate(&selector);
  view->addSubview(selector.CityTable);
  OutletRegistry::registerOutlet("CitySelector", "CityTable", selector.CityTable);
  OutletRegistry::registerOutlet("CitySelector", "BackButton", selector.BackButton);
  return view;
}
