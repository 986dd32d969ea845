#include "ui_phone/velkorViewController.h"

#include "application/Application.h"
#include "application/Globals.h"
#include "ui_phone/MapViewer.h"
#include "ui_phone/Menu.h"
#include "ui_phone/TransportViewController.h"

// Interim shell: only the screens the city switch and the render tick reach; the other screens and
// the sliding between them arrive with the phone screens.
velkorViewController::velkorViewController() = default;

velkorViewController::~velkorViewController() {
  if (gMainVC == this) gMainVC = nullptr;
  if (gMenu == menu_.get()) gMenu = nullptr;
  if (gTransportViewController == transport_.get()) gTransportViewController = nullptr;
  if (gMapViewer == map_.get()) gMapViewer = nullptr;
}

void velkorViewController::viewDidLoad() {
  gMainVC = this;
  currentView = nullptr;
  menu_ = std::make_unique<Menu>();
  gMenu = menu_.get();
  transport_ = std::make_unique<TransportViewController>();
  gTransportViewController = transport_.get();
  map_ = std::make_unique<MapViewer>();
  gMapViewer = map_.get();
  if (gApp) {
    gApp->LoadConfig();
    if (gApp->CurrentCity) gMenu->CityName->setTitle(gApp->CurrentCity->Name, platform::UIControlStateNormal);
  }
  currentView = menu_.get();
}
