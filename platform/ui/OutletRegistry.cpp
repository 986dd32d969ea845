/*
 * Keeps a process-wide map from "controller/outlet" paths to weak view pointers. Registering a
 * path again replaces its view.
 */
#include "platform/ui/OutletRegistry.h"

namespace platform {

namespace {
std::map<std::string, std::weak_ptr<UIView>>& outlets() {
  static std::map<std::string, std::weak_ptr<UIView>> m;
  return m;
}
}  // namespace

void OutletRegistry::registerOutlet(const std::string& controller, const std::string& outlet,
                                    const std::shared_ptr<UIView>& view) {
  outlets()[controller + "/" + outlet] = view;
}

std::shared_ptr<UIView> OutletRegistry::find(const std::string& path) {
  auto it = outlets().find(path);
  // lock() yields null once the view is destroyed, but the entry stays and still shows in names().
  return it == outlets().end() ? nullptr : it->second.lock();
}

std::vector<std::string> OutletRegistry::names() {
  std::vector<std::string> out;
  // The keys come out in std::map's sorted order.
  for (auto& [k, v] : outlets()) out.push_back(k);
  return out;
}

void OutletRegistry::clear() { outlets().clear(); }

}  // namespace platform
