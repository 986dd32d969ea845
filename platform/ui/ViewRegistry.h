#pragma once
// Who keeps something per view (a compositor's cached pictures) hears here when a view goes away.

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
};

}  // namespace platform
