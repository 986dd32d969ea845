#pragma once
// A segmented switch drawn from pictures: each name in Images is a whole picture of the control with
// that segment selected; only the selected one is drawn, scaled to the bounds. A touch picks the
// segment by equal widths. setselectedSegmentIndex (lower-case s) sends ValueChanged even when the
// index does not change, so code and the user's tap reach owners the same way; the plain setter only
// stores.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/UIControl.h"

class SegmentedControl : public platform::UIControl {
 public:
  // Made in code: an empty list of pictures.
  explicit SegmentedControl(platform::CGRect frame = {});
  // As an interface file leaves it: no list until the first addSegmentItem.
  static std::shared_ptr<SegmentedControl> loadedFromLayout(platform::CGRect frame);
  ~SegmentedControl() override;
  std::string className() const override { return "SegmentedControl"; }

  int32_t selectedSegmentIndex() const { return selectedSegmentIndex_; }
  void setSelectedSegmentIndex(int32_t index) { selectedSegmentIndex_ = index; }
  void setselectedSegmentIndex(int32_t index);
  void addSegmentItem(const std::string& imageName);

  // The picture names in segment order; owners may replace one and call setNeedsDisplay.
  std::optional<std::vector<std::string>> Images;

  void drawRect(platform::Canvas& canvas, platform::CGRect rect) override;
  void touchesBegan(const std::vector<platform::UITouch>& touches, const platform::UIEvent& event) override;

 private:
  int32_t selectedSegmentIndex_ = 0;
};
