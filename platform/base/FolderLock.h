#pragma once
// An advisory lock on a folder, held while the object lives, so that one process at a time works in
// it. Taking it writes nothing; the system drops it when the process ends, however it ends.

#include <string>

namespace platform {

class FolderLock {
 public:
  // Tries once and does not wait: locked() tells whether this process now holds the folder.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  bool locked() const { return locked_; }
  // Why the folder could not be taken when no other process holds it (it cannot be opened, say):
  // the system's own words, such as "Permission denied". Empty when locked, and when another
  // process holds the folder.
  const std::string& failure() const { return failure_; }

 private:
  int fd_ = -1;
  bool locked_ = false;
  std::string failure_;
};

}  // namespace platform
