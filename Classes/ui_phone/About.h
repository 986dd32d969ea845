#pragma once
// The phone's About screen: static text and the way back.

#include "ui_phone/BaseViewController.h"

class About : public BaseViewController {
 public:
  About();
  ~About() override;
  void loadView() override;

  void OnBackClick(platform::UIControl* sender = nullptr);
};
