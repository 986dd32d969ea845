#pragma once
// The control fields the controllers write into screens before the screens are built on the view
// layer: the button is the real one; the text field and the table are shells until their own classes
// replace them.

#include <string>

#include "platform/ui/UIButton.h"

namespace platform {

class UITextField : public UIView {
 public:
  std::string text;
};

class UITableView : public UIView {
 public:
  // Asks the data source again; until the table draws itself this only counts the requests.
  void reloadData() { ++reloadCount; }
  int reloadCount = 0;
};

}  // namespace platform
