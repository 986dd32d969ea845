#pragma once
// The About screen's layout: a bar with the way back and the program's description.

#include <memory>

#include "platform/ui/UIView.h"

class About;

class AboutLayout {
 public:
  static std::shared_ptr<platform::UIView> Build(About& about);
};
