#pragma once
// The platform's segmented switch: titled segments side by side, one selected (-1: none). A tap on
// another segment selects it and sends ValueChanged; setting the index from code sends nothing.

#include <string>
#include <vector>

#include "platform/ui/UIControl.h"
#include "platform/ui/UIFont.h"

namespace platform {

class UISegmentedControl : public UIControl {
 public:
  explicit UISegmentedControl(std::vector<std::string> titles = {}, CGRect frame = {});
  std::string className() const override { return "UISegmentedControl"; }

  int numberOfSegments() const { return static_cast<int>(titles_.size()); }
  void insertSegmentWithTitle(const std::string& title, int index);
  void setTitle(const std::string& title, int segment);
  std::string titleForSegmentAtIndex(int segment) const;
  int selectedSegmentIndex() const { return selected_; }
  void setSelectedSegmentIndex(int index);
  // The segment under a point of the bounds, or -1.
  int segmentAtPoint(CGPoint p) const;

  void touchesBegan(const std::vector<UITouch>& touches, const UIEvent& event) override;
  void touchesMoved(const std::vector<UITouch>&, const UIEvent&) override {}
  void touchesEnded(const std::vector<UITouch>&, const UIEvent&) override {}
  void drawRect(Canvas& canvas, CGRect rect) override;
  std::string visibleText() const override;

 private:
  std::vector<std::string> titles_;
  int selected_ = -1;
};

}  // namespace platform
