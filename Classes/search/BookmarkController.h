#pragma once
// The bookmark store: favourites and last searches of every city, saved inside config.dat.

#include <optional>

#include "platform/base/Value.h"

class BookmarkController {
 public:
  BookmarkController();
  ~BookmarkController();

  // Takes the saved forms read from the configuration; none does nothing.
  void LoadConfig(std::optional<platform::Value::Array> saved);
  // The saved forms of all bookmarks, for the configuration file.
  platform::Value::Array SaveConfig() const;

 private:
  // Until the bookmark records are built, the saved forms are kept as read so that a save hands
  // every one of them back unchanged.
  platform::Value::Array saved_;
};
