/*
 * Draws the rating bar by cropping the left fraction of its star picture and drawing that crop at
 * half its pixel size. ValueForRating turns a review's rating into that fraction, and
 * ImageForValue picks the picture for that fraction. SetValue and SetImage only store what they
 * are given; drawRect reads both on the next redraw.
 */
#include "ui_phone/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "addition/API/ReviewRating.h"
#include "platform/ui/UIGraphics.h"
#include "platform/ui/UIImage.h"

using namespace platform;

ProgressBar::ProgressBar(const std::string& name, CGRect frame) : UIView(frame), imageName(name) {
  setOpaque(false);
  setBackgroundColor(UIColor::clearColor());
}

void ProgressBar::SetValue(float value) {
  Value = value;
  setNeedsDisplay();
}

float ProgressBar::ValueForRating(double rating) {
  // For a shown rating of 3 this gives (45 + 6) / 85 = 0.6, and for 2.5 it gives (37.5 + 4) / 85 ≈
  // 0.49.
  const double r = ShownRating(rating);
  // Each star is 15 points with 2 between them, over a bar of 85.
  return static_cast<float>((15 * r + 2 * std::trunc(r)) / 85);
}

// Bands include their upper bound: 0.6 gives green2 and 0.61 gives green3.
const char* ProgressBar::ImageForValue(float value) {
  if (value <= 0.2f) return "yellow_star_line.png";
  if (value <= 0.4f) return "green1_star_line.png";
  if (value <= 0.6f) return "green2_star_line.png";
  if (value <= 0.8f) return "green3_star_line.png";
  return "green4_star_line.png";
}

void ProgressBar::drawRect(Canvas& canvas, CGRect) {
  if (isHidden()) return;
  // NaN and values out of range are drawn as the nearest end, and kept so.
  if (std::isnan(Value) || Value < 0) Value = 0;
  if (Value > 1) Value = 1;
  auto b = bounds();
  canvas.clearRect(0, 0, b.size.width, b.size.height);
  // The view is cleared first, so a zero value leaves the bar empty.
  if (Value <= 0) return;
  UIImagePtr image = UIImage::imageNamed(imageName);
  if (!image) return;
  const double w = image->pixelWidth(), h = image->pixelHeight();
  UIImagePtr part = CGImageCreateWithImageInRect(image, CGRectMake(0, 0, static_cast<float>(Value * w), static_cast<float>(h)));
  if (!part) return;
  // The crop is drawn at half its pixel width and height, because the pictures are made at twice
  // their shown size.
  part->drawInRect(canvas, CGRectMake(0, 0, static_cast<float>(part->pixelWidth() / 2.0), static_cast<float>(h / 2)));
}
