#pragma once
// The phone's transport panels (stop and route search, route planning) inside the map screen.

#include <memory>

#include "platform/ui/UITableView.h"
#include "platform/ui/UITextField.h"
#include "ui_phone/BaseViewController.h"

class TransportViewController : public BaseViewController {
 public:
  TransportViewController();
  ~TransportViewController() override;

  std::shared_ptr<platform::UITextField> FirstPoint;
  std::shared_ptr<platform::UITextField> SecondPoint;
  std::shared_ptr<platform::UITableView> BusSearchResultTable;
  // Which of the screen's panels is up; 0 is the first (a stop tapped on the map is then shown).
  int CurrentWindowState = 0;
};
