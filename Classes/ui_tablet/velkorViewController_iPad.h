#pragma once
// The tablet's one screen: the map with the search, stop and route planning panels over it.

#include <memory>

#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "ui_tablet/SegmentedControl.h"

class velkorViewController_iPad {
 public:
  velkorViewController_iPad();
  ~velkorViewController_iPad();
  velkorViewController_iPad(const velkorViewController_iPad&) = delete;
  velkorViewController_iPad& operator=(const velkorViewController_iPad&) = delete;

  // Publishes the screen and restores the configuration.
  void viewDidLoad();

  // The mode switch: 0 firm search, 1 stop and route search, 2 route planning.
  std::shared_ptr<SegmentedControl> ChangeSearchControl;
  std::shared_ptr<platform::UITableView> BusSearchResultTable;
  std::shared_ptr<platform::UITextField> FirstPoint;
  std::shared_ptr<platform::UITextField> SecondPoint;
};
