#pragma once
// What the running application offers the screens: the idle timer, the network activity indicator,
// opening addresses (telephone, mail, web), and the status-bar tap. Opening is recorded and handed to
// a launcher the host may install (an argument vector, never a shell); addresses with control
// characters or of other schemes are refused.

#include <functional>
#include <string>
#include <vector>

namespace platform {

class UIApplication {
 public:
  static UIApplication& sharedApplication();

  bool isIdleTimerDisabled() const;
  void setIdleTimerDisabled(bool on);
  bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
  void setNetworkActivityIndicatorVisible(bool on);

  // "tel://...", "mailto:...", "http://...", "https://...": true when accepted.
  bool openURL(const std::string& url);
  const std::vector<std::string>& openedURLs() const { return opened_; }
  using Launcher = std::function<void(const std::string& url)>;
  void setLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

  // A tap on the status bar: the one visible scroll view of the key window that scrolls to the top
  // does so; with none or several, nothing happens. True when one scrolled.
  bool statusBarTap();

  // Every change in order, for tests and the log: "network on", "open tel://...".
  const std::vector<std::string>& platformLog() const { return log_; }
  void reset();

 private:
  bool networkIndicator_ = false;
  std::vector<std::string> opened_, log_;
  Launcher launcher_;
};

}  // namespace platform
