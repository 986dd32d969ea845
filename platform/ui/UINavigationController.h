#pragma once
// A stack of controllers under a navigation bar (which may be hidden): the top controller's view
// fills the rest. Controllers are not owned.

#include <memory>
#include <vector>

#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIViewController.h"

namespace platform {

class UINavigationController : public UIViewController {
 public:
  explicit UINavigationController(UIViewController* root);
  ~UINavigationController() override;

  void pushViewController(UIViewController* controller, bool animated);
  UIViewController* popViewControllerAnimated(bool animated);
  UIViewController* topViewController() const { return stack_.empty() ? nullptr : stack_.back(); }
  const std::vector<UIViewController*>& viewControllers() const { return stack_; }
  bool isNavigationBarHidden() const { return barHidden_; }
  void setNavigationBarHidden(bool hidden, bool animated = false);
  UINavigationBar* navigationBar() const { return bar_.get(); }

  void loadView() override;

 private:
  void showTop();
  std::vector<UIViewController*> stack_;
  std::shared_ptr<UINavigationBar> bar_;
  bool barHidden_ = false;
};

}  // namespace platform
