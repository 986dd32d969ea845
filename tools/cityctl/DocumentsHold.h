#pragma once
// One process at a time works in a Documents folder, the application or a command: everything in
// it (config.dat, the city files, the leftovers a start clears) is read, changed and written back
// whole, so a second writer's change would be lost at the first one's next save.

#include <memory>
#include <string>

#include "platform/base/FolderLock.h"

namespace cityctl {

// The folder held for `command` until the result is dropped; none, with the reason on stderr,
// while another process holds it or when it cannot be opened.
std::unique_ptr<platform::FolderLock> holdDocuments(const std::string& command, const std::string& documents);

}  // namespace cityctl
