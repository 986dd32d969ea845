#pragma once
// The tablet screen's views as its interface file would hold them: the top bar, the left panel with
// the controls of the three modes, the options panel, the map bubble and the panels the popovers and
// sheets show. Every outlet is filled and every control wired to its action here; the screen only
// places and configures them when it loads.

#include <memory>

#include "platform/ui/UIView.h"

class velkorViewController_iPad;

class TabletLayout {
 public:
  static std::shared_ptr<platform::UIView> Build(velkorViewController_iPad& s);
};
