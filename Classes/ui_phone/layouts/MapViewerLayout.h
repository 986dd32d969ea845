#pragma once
// The map screen's layout: the top bar with the back button and the address search, the bar of
// transport, camera and GPS buttons under the map, the bubble and the address result table. The
// screen puts the map and the transport panels in when it loads.

#include <memory>

#include "platform/ui/UIView.h"

class MapViewer;

class MapViewerLayout {
 public:
  static std::shared_ptr<platform::UIView> Build(MapViewer& viewer);
};
