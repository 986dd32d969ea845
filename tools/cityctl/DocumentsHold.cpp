/*
 * Takes the Documents folder's lock for a command and hands back the held lock, or prints on
 * stderr why it could not and returns null.
 */
#include "DocumentsHold.h"

#include <cstdio>

namespace cityctl {

std::unique_ptr<platform::FolderLock> holdDocuments(const std::string& command, const std::string& documents) {
  auto lock = std::make_unique<platform::FolderLock>(documents);
  if (lock->locked()) return lock;
  // A non-empty failure text means the folder could not be opened; an empty one means the lock is
  // held elsewhere.
  if (!lock->failure().empty())
    std::fprintf(stderr, "cityctl %s: cannot open the Documents folder %s: %s\n", command.c_str(), documents.c_str(),
                 lock->failure().c_str());
  else
    std::fprintf(stderr, "cityctl %s: the Documents folder %s is in use by another process\n", command.c_str(),
                 documents.c_str());
  return nullptr;
}

}  // namespace cityctl
