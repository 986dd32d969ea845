#pragma once
// Outlets by name, as the layout builders create them: "Controller/Outlet" (for example
// "Menu/PathButton") finds the view a script or a test means. Views are held weakly.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class UIView;

class OutletRegistry {
 public:
  static void registerOutlet(const std::string& controller, const std::string& outlet,
                             const std::shared_ptr<UIView>& view);
  // "Controller/Outlet"; null when unknown or gone.
  static std::shared_ptr<UIView> find(const std::string& path);
  static std::vector<std::string> names();
  static void clear();
};

}  // namespace platform
