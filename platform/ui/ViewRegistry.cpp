/*
 * Keeps three registries of callbacks: one for views that are destroyed, one for any change to
 * what a frame shows, and one for where a change happened. All ids come from one shared counter,
 * so an id never repeats across the kinds. Each notification calls its listeners in id order,
 * which is the order they were added.
 */
#include "platform/ui/ViewRegistry.h"

#include <map>

namespace platform {

namespace {
// Each map is a function-local static, built on the first call.
std::map<int, ViewRegistry::Listener>& listeners() {
  static std::map<int, ViewRegistry::Listener> l;
  return l;
}
std::map<int, ViewRegistry::ChangeListener>& changeListeners() {
  static std::map<int, ViewRegistry::ChangeListener> l;
  return l;
}
std::map<int, ViewRegistry::DamageListener>& damageListeners() {
  static std::map<int, ViewRegistry::DamageListener> l;
  return l;
}
// Shared by all three add calls, so ids run 1, 2, 3 across kinds. Removing an id from the wrong
// kind erases nothing.
int gNextId = 1;
}  // namespace

int ViewRegistry::addListener(Listener listener) {
  int id = gNextId++;
  listeners()[id] = std::move(listener);
  return id;
}

void ViewRegistry::removeListener(int id) { listeners().erase(id); }

void ViewRegistry::viewDestroyed(const UIView* view) {
  for (auto& [id, l] : listeners()) l(view);
}

int ViewRegistry::addChangeListener(ChangeListener listener) {
  int id = gNextId++;
  changeListeners()[id] = std::move(listener);
  return id;
}

void ViewRegistry::removeChangeListener(int id) { changeListeners().erase(id); }

void ViewRegistry::viewChanged() {
  // A change with no view and an empty rectangle tells damage listeners the whole frame may have
  // changed. Damage listeners hear first, then change listeners.
  for (auto& [id, l] : damageListeners()) l(nullptr, CGRect{});
  for (auto& [id, l] : changeListeners()) l();
}

int ViewRegistry::addDamageListener(DamageListener listener) {
  int id = gNextId++;
  damageListeners()[id] = std::move(listener);
  return id;
}

void ViewRegistry::removeDamageListener(int id) { damageListeners().erase(id); }

void ViewRegistry::viewChangedIn(const UIView* view, const CGRect& rect) {
  // Same order as viewChanged, but the damage listeners get the view and the rectangle it touched.
  for (auto& [id, l] : damageListeners()) l(view, rect);
  for (auto& [id, l] : changeListeners()) l();
}

}  // namespace platform
