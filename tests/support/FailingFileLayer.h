// A full disk for SQLite, in process: while one of these lives, every city and update database
// opened goes through a file layer that lets a given number of writes that make a file longer
// through and fails every such write after them with SQLITE_FULL, as a storage out of room does;
// writes over existing bytes always go through.
#pragma once

#include <sqlite3.h>

namespace testsupport {

class FailingFileLayer {
 public:
  // `writesAllowed` < 0: no write fails (to count the writes of a run).
  explicit FailingFileLayer(long writesAllowed);
  ~FailingFileLayer();
  FailingFileLayer(const FailingFileLayer&) = delete;
  FailingFileLayer& operator=(const FailingFileLayer&) = delete;

  // Writes that make a file longer asked for so far, the failed ones included.
  long writes() const;
  long failedWrites() const;
};

}  // namespace testsupport
