#pragma once
// The alerts that are up, drawn over everything: a dim over the screen, then each alert box centred,
// the newest on top. Only the top alert's buttons take touches; elsewhere touches are swallowed.

#include <memory>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/UIView.h"

namespace platform {

class AlertBoxView;

class AlertLayer : public UIView {
 public:
  explicit AlertLayer(CGRect frame);
  std::string className() const override { return "UIAlertLayer"; }

  // Makes the boxes match AlertView::visibleAlerts() (new ones, gone ones, changed texts).
  void sync();
  // The box of the top alert, or null.
  AlertBoxView* topBox() const;

  UIView* hitTest(CGPoint p) override;

 private:
  std::vector<std::shared_ptr<AlertBoxView>> boxes_;
  UIViewPtr dim_;
};

}  // namespace platform
