#include "ui_phone/Menu.h"

#include <functional>

#include "application/Application.h"
#include "application/Globals.h"
#include "transport/TransportController.h"
#include "ui_phone/About.h"
#include "ui_phone/Bookmarks.h"
#include "ui_phone/CitySelector.h"
#include "ui_phone/Config.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/SearchViewController.h"
#include "ui_phone/layouts/MenuLayout.h"
#include "ui_phone/velkorViewController.h"

Menu::Menu() = default;
Menu::~Menu() = default;

void Menu::loadView() { setView(MenuLayout::Build(*this)); }

namespace {

// The screens behind these buttons work on the city: a city pending since another process held its
// file is opened first (after one wait at most), and the menu stays when it still cannot be.
void withCity(std::function<void()> use) {
  if (gApp) gApp->WithCity(std::move(use));
  else use();
}

}  // namespace

void Menu::ShowPathFinding(platform::UIControl*) {
  withCity([this] {
    // The city just opened may have no transport: its button says so by now.
    if (!gMainVC || !gMapViewer || !PathButton->isEnabled()) return;
    gMainVC->ShowView(gMapViewer, true);
    gMapViewer->BusButtonClick(nullptr);
    if (gTransportController) gTransportController->SelectBusSearchType(1);
  });
}

void Menu::ShowBookmarks(platform::UIControl*) {
  withCity([] {
    if (gMainVC) gMainVC->ShowView(gBookmarks, true);
  });
}

void Menu::SelectCity(platform::UIControl*) {
  if (gMainVC) gMainVC->ShowView(gCitySelector, true);
}

void Menu::AboutClick(platform::UIControl*) {
  if (gMainVC) gMainVC->ShowView(gAbout, true);
}

void Menu::ConfigClick(platform::UIControl*) {
  if (gMainVC) gMainVC->ShowView(gConfig, true);
}

void Menu::SearchFirmClick(platform::UIControl*) {
  withCity([] {
    if (gMainVC) gMainVC->ShowView(gSearchViewController, true);
  });
}

void Menu::MapClick(platform::UIControl*) {
  withCity([] {
    if (gMainVC) gMainVC->ShowView(gMapViewer, true);
  });
}
