#include "platform/ui/ApplicationMain.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/base/Log.h"

namespace platform {

namespace {

// The write end is read by the signal handler, so it is a plain int set before handlers go in.
volatile sig_atomic_t gWakeFd = -1;
ApplicationDelegate* gRunning = nullptr;
bool gInBackground = false;

void onSignal(int) {
  int saved = errno;
  int fd = gWakeFd;
  if (fd >= 0) {
    char byte = 1;
    // Nothing to do on failure: a full pipe already holds a pending request.
    [[maybe_unused]] ssize_t n = ::write(fd, &byte, 1);
  }
  errno = saved;
}

bool gIdleTimerDisabled = false;

}  // namespace

void setIdleTimerDisabled(bool disabled) { gIdleTimerDisabled = disabled; }
bool idleTimerDisabled() { return gIdleTimerDisabled; }

void requestTerminate() { onSignal(0); }

void enterBackground() {
  if (!gRunning || gInBackground) return;
  gRunning->applicationWillResignActive();
  gRunning->applicationDidEnterBackground();
  gInBackground = true;
}

void enterForeground() {
  if (!gRunning || !gInBackground) return;
  gRunning->applicationWillEnterForeground();
  gRunning->applicationDidBecomeActive();
  gInBackground = false;
}

int ApplicationMain(ApplicationDelegate& delegate, RunLoop& loop) { return ApplicationMain(delegate, loop, {}); }

int ApplicationMain(ApplicationDelegate& delegate, RunLoop& loop, const std::function<int()>& drive) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    Log("cannot create the termination pipe: %s", std::strerror(errno));
    return 1;
  }
  gWakeFd = fds[1];
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  struct sigaction oldInt {}, oldTerm {};
  ::sigaction(SIGINT, &sa, &oldInt);
  ::sigaction(SIGTERM, &sa, &oldTerm);

  bool terminating = false;
  int watch = loop.watchFd(fds[0], POLLIN, [&](short) {
    char buf[64];
    while (::read(fds[0], buf, sizeof buf) > 0) {
    }
    if (terminating) return;
    terminating = true;
    loop.stop();
  });

  gRunning = &delegate;
  gInBackground = false;
  delegate.applicationDidFinishLaunching();
  delegate.applicationDidBecomeActive();
  // A request made during launch (a signal that came early) is honoured by the first pass.
  int status = 0;
  if (drive) status = drive();
  else loop.run();
  delegate.applicationWillTerminate();
  gRunning = nullptr;

  loop.unwatchFd(watch);
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGTERM, &oldTerm, nullptr);
  gWakeFd = -1;
  ::close(fds[0]);
  ::close(fds[1]);
  return status;
}

}  // namespace platform
