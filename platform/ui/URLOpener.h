#pragma once
// Opening a URL with the desktop's handler. Only http, https, mailto and tel URLs are handed on.
// With a window the URL goes to `xdg-open` as its only argument (no shell), and the child is reaped
// from the run loop; headless, the URL is only recorded and logged.

#include <string>
#include <vector>

namespace platform {

class URLOpener {
 public:
  // False for a URL of another scheme, with a space or a control character, or when the handler
  // could not be started.
  static bool openURL(const std::string& url);

  // On: URLs go to xdg-open (the host turns it on when it has a window). Off by default.
  static void setSpawning(bool on);
  static bool spawning();

  // URLs opened so far, oldest first (headless and windowed alike).
  static const std::vector<std::string>& openedURLs();
  static void resetOpened();

  // Children started and not reaped yet.
  static int runningChildren();

  // True when the URL may be handed to the handler at all.
  static bool isAllowed(const std::string& url);
};

}  // namespace platform
