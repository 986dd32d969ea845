/*
 * Forwards the idle timer and the network indicator to the platform's functions, records each
 * accepted change in log_ in order, and answers a status-bar tap by walking the key window's
 * visible views. reset turns the indicator switch off without logging it and empties the log.
 */
#include "platform/ui/UIApplication.h"

#include "platform/net/URLConnection.h"
#include "platform/ui/ApplicationMain.h"
#include "platform/ui/URLOpener.h"
#include "platform/ui/UIScrollView.h"
#include "platform/ui/UIWindow.h"

namespace platform {

UIApplication& UIApplication::sharedApplication() {
  static UIApplication app;
  return app;
}

bool UIApplication::isIdleTimerDisabled() const { return idleTimerDisabled(); }
void UIApplication::setIdleTimerDisabled(bool on) { platform::setIdleTimerDisabled(on); }

bool UIApplication::isNetworkActivityIndicatorVisible() const { return networkActivityIndicatorVisible(); }

void UIApplication::setNetworkActivityIndicatorVisible(bool on) {
  // Compared with the switch, not the shown indicator, so a repeated setting reaches neither the
  // platform nor the log.
  if (on == networkActivityIndicatorSwitch()) return;
  platform::setNetworkActivityIndicatorVisible(on);
  log_.push_back(on ? "network on" : "network off");
}

bool UIApplication::openURL(const std::string& url) {
  if (!URLOpener::openURL(url)) return false;
  log_.push_back("open " + url);
  return true;
}

namespace {
void collect(UIView* v, std::vector<UIScrollView*>& out) {
  // A hidden or nearly transparent view hides its whole subtree, scroll views included.
  if (v->isHidden() || v->alpha() < 0.01) return;
  if (auto* s = dynamic_cast<UIScrollView*>(v); s && s->scrollsToTop()) out.push_back(s);
  for (auto& sub : v->subviews()) collect(sub.get(), out);
}
}  // namespace

bool UIApplication::statusBarTap() {
  UIWindow* w = UIWindow::keyWindow();
  if (!w) return false;
  std::vector<UIScrollView*> found;
  collect(w, found);
  if (found.size() != 1) return false;
  found[0]->setContentOffset(CGPointMake(found[0]->contentOffset().x, 0), true);
  return true;
}

void UIApplication::reset() {
  platform::setNetworkActivityIndicatorVisible(false);
  log_.clear();
}

}  // namespace platform
