#pragma once
// A tool's output file, written under a temporary name in its own folder and renamed over its real
// name only once complete: a failed or interrupted run leaves what was there before, or nothing.

#include <string>

namespace citykit {

class PendingOutput {
 public:
  // Makes the folder of `target` when missing.
  explicit PendingOutput(std::string target);
  // Removes the temporary file (and a database's journal beside it) unless committed.
  ~PendingOutput();
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;

  // Where to write now.
  const std::string& path() const { return temp_; }
  const std::string& target() const { return target_; }
  // Renames the written file over the target; false (with the temporary removed) when it cannot.
  bool commit();

 private:
  std::string target_, temp_;
  bool committed_ = false;
};

}  // namespace citykit
