#pragma once
// One alert as drawn: a rounded box with the title, the message and the buttons (two side by side,
// otherwise one under another). A tap on a button is the user's click.

#include <memory>
#include <vector>

#include "platform/ui/Alert.h"
#include "platform/ui/UIView.h"

namespace platform {

class AlertBoxView : public UIView {
 public:
  explicit AlertBoxView(std::shared_ptr<AlertView> alert);
  std::string className() const override { return "UIAlertView"; }

  const std::shared_ptr<AlertView>& alert() const { return alert_; }
  // Lays the box out for the alert's current texts (centred in `area`); true when anything changed.
  bool update(CGRect area);
  // The button rectangles in the box's coordinates.
  const std::vector<CGRect>& buttonRects() const { return buttons_; }

  void drawRect(Canvas& canvas, CGRect rect) override;
  void touchesEnded(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesBegan(const std::vector<UITouch>&, const UIEvent&) override {}
  void touchesMoved(const std::vector<UITouch>&, const UIEvent&) override {}
  std::string visibleText() const override;

  static constexpr float kWidth = 284;

 private:
  std::shared_ptr<AlertView> alert_;
  std::string shownTitle_, shownMessage_;
  std::vector<std::string> shownButtons_;
  std::vector<CGRect> buttons_;
  float titleHeight_ = 0, messageHeight_ = 0;
};

}  // namespace platform
