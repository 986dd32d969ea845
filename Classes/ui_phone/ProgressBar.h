#pragma once
// The rating bar: the left part of a picture of stars, as wide as the value (0 to 1) says. Pictures
// are made at twice the size they show at.

#include <string>

#include "platform/ui/UIView.h"

class ProgressBar : public platform::UIView {
 public:
  explicit ProgressBar(const std::string& imageName, platform::CGRect frame = {});
  std::string className() const override { return "ProgressBar"; }

  float Value = 0;
  std::string imageName;

  // Stores the value and redraws.
  void SetValue(float value);
  // Replaces the picture; the next redraw shows it.
  void SetImage(const std::string& name) { imageName = name; }

  // The bar of a review's rating (0 to 5, any other shown as the nearer end): its value and the
  // picture that value calls for.
  static float ValueForRating(double rating);
  static const char* ImageForValue(float value);

  void drawRect(platform::Canvas& canvas, platform::CGRect rect) override;
};
