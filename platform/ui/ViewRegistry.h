#pragma once
// Who keeps something per view (a compositor's cached pictures) hears here when a view goes away,
// and who shows views (a window host) hears when what a frame shows may have changed.

#include <functional>

namespace platform {

class UIView;

class ViewRegistry {
 public:
  using Listener = std::function<void(const UIView*)>;
  // Returns an id for removeListener.
  static int addListener(Listener listener);
  static void removeListener(int id);
  static void viewDestroyed(const UIView* view);

  // Called on any change that can alter a frame: a view's drawing, geometry, visibility, order or a
  // new animation, an alert shown or gone. Listeners must not change views.
  using ChangeListener = std::function<void()>;
  static int addChangeListener(ChangeListener listener);
  static void removeChangeListener(int id);
  static void viewChanged();
};

}  // namespace platform
