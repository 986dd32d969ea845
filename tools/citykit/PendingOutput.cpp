/*
 * Builds a hidden temporary name beside the target that carries the process id, so two runs
 * writing the same target use different files. The destructor removes that file and its journal
 * unless commit renamed it into place.
 */
#include "citykit/PendingOutput.h"

#include <unistd.h>

#include <cstdio>

#include "platform/base/Files.h"

namespace citykit {

PendingOutput::PendingOutput(std::string target) : target_(std::move(target)) {
  const size_t slash = target_.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : target_.substr(0, slash);
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  if (!folder.empty()) platform::makeDirectories(folder);
  // Example: the target "out/city.db" gives "out/.city.db.1234.part" for process 1234; a bare
  // "city.db" gives ".city.db.1234.part" in the working directory.
  temp_ = (folder.empty() ? "" : folder + "/") + "." + name + "." + std::to_string(getpid()) + ".part";
}

PendingOutput::~PendingOutput() {
  if (committed_) return;
  platform::removeFile(temp_);
  platform::removeFile(temp_ + "-journal");
}

bool PendingOutput::commit() {
  // If nothing was written there is nothing to rename, so this fails. On any failure committed_
  // stays false, and the destructor later removes the temporary.
  if (!platform::fileExists(temp_) || std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
  committed_ = true;
  return true;
}

}  // namespace citykit
