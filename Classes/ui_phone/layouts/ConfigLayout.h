#pragma once
// The settings' layout: the login and password fields with their captions, the clearing of the
// search history and the way back.

#include <memory>

#include "platform/ui/UIView.h"

class Config;

class ConfigLayout {
 public:
  static std::shared_ptr<platform::UIView> Build(Config& config);
};
