#pragma once
// The phone's directory search screen.

#include "ui_phone/BaseViewController.h"

class SearchViewController : public BaseViewController {
 public:
  SearchViewController();
  ~SearchViewController() override;
  void loadView() override;
};
