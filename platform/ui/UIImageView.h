#pragma once
// A picture in a view, placed by the content mode (stretched, fitted, filled or centred). Takes no
// touches by default.

#include "platform/ui/UIImage.h"
#include "platform/ui/UIView.h"

namespace platform {

class UIImageView : public UIView {
 public:
  explicit UIImageView(CGRect frame = {});
  // A view the size of the picture.
  explicit UIImageView(UIImagePtr image);
  std::string className() const override { return "UIImageView"; }

  const UIImagePtr& image() const { return image_; }
  void setImage(UIImagePtr image);
  // Where the picture lands inside the bounds under the content mode.
  CGRect imageRect() const;
  void drawRect(Canvas& canvas, CGRect rect) override;

 private:
  UIImagePtr image_;
};

}  // namespace platform
