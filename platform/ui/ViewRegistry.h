#pragma once
// Who keeps something per view (a compositor's cached pictures) hears here when a view goes away,
// and who shows views (a window host) hears when what a frame shows may have changed.

#include <functional>

#include "platform/ui/UIKitTypes.h"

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

  // What a change touched, for whoever draws only what changed (a compositor): a change told with
  // viewChangedIn touched only that rectangle of the view's own picture (its bounds' coordinates);
  // any other (viewChanged) may have touched the whole frame, and comes with no view. Change
  // listeners hear of both.
  using DamageListener = std::function<void(const UIView* view, const CGRect& rect)>;
  static int addDamageListener(DamageListener listener);
  static void removeDamageListener(int id);
  static void viewChangedIn(const UIView* view, const CGRect& rect);
};

}  // namespace platform
