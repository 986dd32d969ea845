#pragma once
// What every phone screen is: a controller of one full-screen view, which can slide sub-views of its
// own in and out sideways the way the root slides whole screens.

#include <memory>
#include <vector>

#include "platform/ui/UIControl.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIViewController.h"

class BaseViewController : public platform::UIViewController {
 public:
  BaseViewController();
  ~BaseViewController() override;

  // Sub-views registered with AddView, in order; the array keeps them alive.
  std::vector<platform::UIViewPtr> views;
  // The sub-view shown before the last switch, and the one on show.
  platform::UIViewPtr prevView;
  platform::UIViewPtr currentView;
  // False after Show, true after Hide.
  bool IsHidden = true;

  // Registers a sub-view: origin (0, 0), size kept, no touches until it is shown. The screen adds it
  // to its own view itself where it needs to.
  platform::UIViewPtr AddView(const platform::UIViewPtr& view);
  // Switches to a registered sub-view (at most the new and the previous one stay in the screen's
  // view). Named apart from the root's screen switch, whose booleans come in the other order.
  void ShowSubview(const platform::UIViewPtr& view, bool animated) { ShowSubview(view, animated, false); }
  void ShowSubview(const platform::UIViewPtr& view, bool animated, bool forward);

  // The screen became current / stopped being current (only sent by an animated switch).
  virtual void Show() { IsHidden = false; }
  virtual void Hide() { IsHidden = true; }

  // The width a view slides across.
  static constexpr float kSlideWidth = 320;
  static constexpr double kSlideSeconds = 0.3;

  // Places `views` for a switch to `shown` with `previous` still visible: frames at x 0 for the shown
  // one and x 320 for the rest, touches only for the shown one, and only those two under `parent`.
  // The root's screen switch shares it.
  static void ArrangeForSwitch(platform::UIView& parent, const std::vector<platform::UIView*>& all,
                               platform::UIView* shown, platform::UIView* previous);
};
