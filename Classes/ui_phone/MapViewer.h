#pragma once
// The phone's map screen.

#include "platform/ui/UIControl.h"
#include "ui_phone/BaseViewController.h"

class MapViewer : public BaseViewController {
 public:
  MapViewer();
  ~MapViewer() override;
  void loadView() override;

  // Set while another screen (the camera picture) is shown over the map, so that leaving the map
  // keeps its state; cleared on the way back.
  bool DontProcessHideFunction = false;

  // Opens the transport panel.
  void BusButtonClick(platform::UIControl* sender);
};
