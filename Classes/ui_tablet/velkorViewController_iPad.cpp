#include "ui_tablet/velkorViewController_iPad.h"

#include "application/Application.h"
#include "application/Globals.h"

// Interim shell: only the fields the city switch writes; the panels arrive with the tablet screens.
velkorViewController_iPad::velkorViewController_iPad()
    : ChangeSearchControl(std::make_shared<SegmentedControl>()),
      BusSearchResultTable(std::make_shared<platform::UITableView>()),
      FirstPoint(std::make_shared<platform::UITextField>()),
      SecondPoint(std::make_shared<platform::UITextField>()) {}

velkorViewController_iPad::~velkorViewController_iPad() {
  if (gMainVC_iPad == this) gMainVC_iPad = nullptr;
}

void velkorViewController_iPad::viewDidLoad() {
  gMainVC_iPad = this;
  if (gApp) gApp->LoadConfig();
  // Route planning starts from the current position.
  FirstPoint->setText("Текущее местоположение");
}
