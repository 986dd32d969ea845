#pragma once
// What the bookmark store needs of the screen that lists bookmarks (the phone's bookmarks screen or
// the tablet's bookmarks popover). That screen sets itself as BookmarkController::Screen while it
// exists; without one the store still works.

#include <string>

#include "search/BookmarkCell.h"

class BookmarksScreen {
 public:
  virtual ~BookmarksScreen() = default;
  virtual void reloadBookmarksTable() = 0;
  // A cell of the table's reuse queue with this identifier, or null.
  virtual BookmarkCellPtr dequeueReusableCell(const std::string& /*identifier*/) { return nullptr; }
};
