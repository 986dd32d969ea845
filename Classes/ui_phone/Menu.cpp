#include "ui_phone/Menu.h"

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

void Menu::ShowPathFinding(platform::UIControl*) {
  if (!gMainVC || !gMapViewer) return;
  gMainVC->ShowView(gMapViewer, true);
  gMapViewer->BusButtonClick(nullptr);
  if (gTransportController) gTransportController->SelectBusSearchType(1);
}

void Menu::ShowBookmarks(platform::UIControl*) {
  if (gMainVC) gMainVC->ShowView(gBookmarks, true);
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
  if (gMainVC) gMainVC->ShowView(gSearchViewController, true);
}

void Menu::MapClick(platform::UIControl*) {
  if (gMainVC) gMainVC->ShowView(gMapViewer, true);
}
