#pragma once
// The transport panels' layout: the panel (clipping to its height) with its bar, the stop and route
// search, the two points and the result list; the bottom bar with the done button, the kind of
// journey and the search button; the list of candidate points. The coordinates the window states
// move are the ones the panels start with here.

#include <memory>

#include "platform/ui/UIView.h"

class TransportViewController;

class TransportViewLayout {
 public:
  static std::shared_ptr<platform::UIView> Build(TransportViewController& controller);
};
