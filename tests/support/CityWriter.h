// Another process writing a city file: a forked child that makes a change on the file through its
// own connection and holds it, its transaction open, until told to end it, or for a fixed time.
// A process of its own because SQLite's locks belong to a process: closing any other handle on the
// file in the process that holds them would drop them.
#pragma once

#include <sys/types.h>

#include <string>

namespace testsupport {

class CityWriter {
 public:
  // Runs `change` (statements that open a transaction) on `path` and holds it. With `seconds` above
  // 0 the child ends its transaction with `end` by itself that long after the change; otherwise it
  // waits for finish().
  CityWriter(const std::string& path, const std::string& change, const std::string& end = "ROLLBACK",
             double seconds = 0);
  // Ends the child without a word should the test stop early: its transaction goes with it.
  ~CityWriter();
  CityWriter(const CityWriter&) = delete;
  CityWriter& operator=(const CityWriter&) = delete;

  // True once the change is made and held.
  bool started() const { return started_; }
  // Tells the child to end its transaction (unless it ends by itself) and waits for it: true when
  // the end statement succeeded and the child exited well.
  bool finish();

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool timed_ = false;
  bool started_ = false;
};

}  // namespace testsupport
