#pragma once
// What the running application offers the screens: the idle timer, the network activity indicator,
// opening addresses (telephone, mail, web: through URLOpener, which refuses other schemes and control
// characters and never runs a shell), and the status-bar tap.

#include <string>
#include <vector>

namespace platform {

class UIApplication {
 public:
  static UIApplication& sharedApplication();

  bool isIdleTimerDisabled() const;
  void setIdleTimerDisabled(bool on);
  // The network layer's indicator: on while its switch is on or a transfer runs.
  bool isNetworkActivityIndicatorVisible() const;
  void setNetworkActivityIndicatorVisible(bool on);

  // "tel://...", "mailto:...", "http://...", "https://...": true when accepted.
  bool openURL(const std::string& url);

  // A tap on the status bar: the one visible scroll view of the key window that scrolls to the top
  // does so; with none or several, nothing happens. True when one scrolled.
  bool statusBarTap();

  // Every change in order, for tests and the log: "network on", "open tel://...".
  const std::vector<std::string>& platformLog() const { return log_; }
  void reset();

 private:
  std::vector<std::string> log_;
};

}  // namespace platform
