#pragma once
// The controller of every popover and sheet of the tablet screen: it holds one of the screen's panels
// and nothing else, turns with any orientation and never unloads on a memory warning.

#include "platform/ui/UIViewController.h"

class ModalController : public platform::UIViewController {
 public:
  ModalController();
  ~ModalController() override;
  bool shouldAutorotateToInterfaceOrientation(platform::UIInterfaceOrientation) override { return true; }
  void didReceiveMemoryWarning() override {}
  void viewDidUnload() override { platform::UIViewController::viewDidUnload(); }
};
