/*
 * Checks a URL's scheme and characters, records it, then either only logs it or starts xdg-open
 * with it. xdg-open is given the URL as its sole argument. A repeating run-loop timer reaps the
 * started children and stops itself once none are left, and the next start schedules it again.
 */
#include "platform/ui/URLOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/base/Log.h"
#include "platform/runloop/RunLoop.h"

extern char** environ;

namespace platform {

namespace {

// Off until setSpawning turns it on, so by default URLs are only logged.
bool gSpawning = false;
std::vector<std::string> gOpened;
std::vector<pid_t> gChildren;
TimerRef gReaper;

constexpr double kReapInterval = 0.1;

void reapChildren() {
  // WNOHANG never blocks. A pid is dropped once the child has exited (r == pid) or waitpid fails
  // for it (r < 0), and kept while it still runs (r == 0).
  std::erase_if(gChildren, [](pid_t pid) {
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    return r == pid || r < 0;
  });
  // The timer is invalidated and released, so the next spawn schedules a new one.
  if (gChildren.empty() && gReaper) {
    gReaper->invalidate();
    gReaper.reset();
  }
}

}  // namespace

bool URLOpener::isAllowed(const std::string& url) {
  std::string scheme;
  const size_t colon = url.find(':');
  if (colon == std::string::npos) return false;
  // The scheme is everything before the first colon, lowercased, so "HTTPS:" passes. A URL
  // starting with ":" has an empty scheme and is refused.
  for (size_t i = 0; i < colon; ++i) scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(url[i])));
  if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "tel") return false;
  // Any byte up to 0x20 (space and control characters) or 0x7f anywhere in the URL refuses it.
  // Bytes from 0x80 up pass.
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

bool URLOpener::openURL(const std::string& url) {
  if (!isAllowed(url)) {
    Log("a URL that is not a web, mail or phone address is not opened");
    return false;
  }
  // Recorded before anything is started, so a URL whose handler fails to start still appears in
  // openedURLs.
  gOpened.push_back(url);
  if (!gSpawning) {
    Log("open URL (no window): %s", url.c_str());
    return true;
  }
  // The URL is the handler's only argument: no shell ever reads it. "--" would be taken by
  // xdg-open as the URL itself, and a URL never starts with "-" once its scheme is checked.
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH for the program and returns an error number instead of setting
  // errno.
  const int err = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (err != 0) {
    Log("xdg-open could not be started (error %d)", err);
    return false;
  }
  gChildren.push_back(pid);
  if (!gReaper) gReaper = RunLoop::main().scheduleTimer(kReapInterval, true, reapChildren);
  return true;
}

void URLOpener::setSpawning(bool on) { gSpawning = on; }
bool URLOpener::spawning() { return gSpawning; }
const std::vector<std::string>& URLOpener::openedURLs() { return gOpened; }
void URLOpener::resetOpened() { gOpened.clear(); }

int URLOpener::runningChildren() {
  // Reaps first, so children that have already exited are not counted.
  reapChildren();
  return static_cast<int>(gChildren.size());
}

}  // namespace platform
