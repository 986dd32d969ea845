#include "support/CityWriter.h"

#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/SQDB.h"
#include "platform/base/Log.h"

namespace testsupport {

CityWriter::CityWriter(const std::string& path, const std::string& change, const std::string& end, double seconds)
    : timed_(seconds > 0) {
  int ready[2], go[2];
  if (::pipe(ready) != 0) return;
  if (::pipe(go) != 0) {
    for (int fd : ready) ::close(fd);
    return;
  }
  pid_ = ::fork();
  if (pid_ == 0) {
    platform::LogCapture quiet;
    SQDB db;
    char ok = db.openPath(path) && db.executeSimpleQuery(change);
    // Its commit waits for readers to let go, as a writer that retries a busy answer does.
    if (ok) sqlite3_busy_timeout(db.db(), 10000);
    ok = ::write(ready[1], &ok, 1) == 1 && ok;
    if (ok && seconds > 0) {
      pollfd p{go[0], POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(seconds * 1000));
    } else if (ok) {
      ok = ::read(go[0], &ok, 1) == 1;
    }
    ok = ok && db.executeSimpleQuery(end);
    ::_exit(ok ? 0 : 1);
  }
  char ok = 0;
  started_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok;
  go_ = go[1];
  for (int fd : {ready[0], ready[1], go[0]}) ::close(fd);
}

CityWriter::~CityWriter() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (go_ >= 0) ::close(go_);
}

bool CityWriter::finish() {
  if (pid_ <= 0) return false;
  bool told = true;
  int status = 0;
  // A child that already ended (its change failed) is not written to: the pipe would have no reader.
  if (!timed_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
    pid_ = -1;
    return false;
  }
  if (!timed_) {
    const char go = 1;
    told = ::write(go_, &go, 1) == 1;
  }
  const bool ended = ::waitpid(pid_, &status, 0) == pid_;
  pid_ = -1;
  return told && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
