#pragma once
// The bookmarks screen's layout: the bar with the way back and the edit button, the page switch, the
// hint, the table and the rename panel.

#include <memory>

#include "platform/ui/UIView.h"

class Bookmarks;

class BookmarksLayout {
 public:
  static std::shared_ptr<platform::UIView> Build(Bookmarks& bookmarks);
};
