#pragma once
// The phone's map screen.

#include "ui_phone/BaseViewController.h"

class MapViewer : public BaseViewController {
 public:
  MapViewer();
  ~MapViewer() override;
};
