/*
 * Draws the bars' background pictures through hooks set on the platform's tool bar and navigation
 * bar classes. Each hook stretches one named image over the bar's whole frame. A false result
 * leaves the bar's own drawing in place.
 */
#include "ui_phone/BarImages.h"

#include "platform/ui/UIImage.h"
#include "platform/ui/UINavigationBar.h"
#include "platform/ui/UIToolbar.h"

namespace {
// The picture is scaled to the bar's current frame size. A 320 by 44 bar, for example, gets the
// image drawn into the rectangle (0, 0, 320, 44).
bool stretch(const char* name, platform::UIView& bar, platform::Canvas& canvas) {
  auto image = platform::UIImage::imageNamed(name);
  // A missing picture draws nothing; the bar then keeps its own look.
  if (!image) return false;
  auto size = bar.frame().size;
  image->drawInRect(canvas, platform::CGRectMake(0, 0, size.width, size.height));
  return true;
}
}  // namespace

bool DrawToolbarImage(platform::UIToolbar& bar, platform::Canvas& canvas) { return stretch("BarBack.png", bar, canvas); }

bool DrawNavigationBarImage(platform::UINavigationBar& bar, platform::Canvas& canvas) {
  // Untagged bars return before any image is looked up.
  if (bar.tag() != kNavigationBarImageTag) return false;
  return stretch("NavigationBar.png", bar, canvas);
}

void InstallBarImages() {
  platform::UIToolbar::setDrawHook(DrawToolbarImage);
  platform::UINavigationBar::setDrawHook(DrawNavigationBarImage);
}
