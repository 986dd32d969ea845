#pragma once
// A button that looks like a link: its title is underlined with a 1-point rule in the title's colour,
// as wide as the title as laid out (tail-truncated to the button), one point above the bottom edge.

#include "platform/ui/UIButton.h"

class UnderlineButton : public platform::UIButton {
 public:
  using platform::UIButton::UIButton;
  std::string className() const override { return "UnderlineButton"; }

  // The rule's two end points, in the button's coordinates.
  std::pair<platform::CGPoint, platform::CGPoint> underline() const;
  void drawRect(platform::Canvas& canvas, platform::CGRect rect) override;
};
