/*
 * Reports a fixed screen size for the current device kind, held process-wide in gDevice. The
 * application frame drops the 20-point status bar, giving 320 x 460 at y 20 on a phone.
 */
#include "platform/ui/UIScreen.h"

namespace platform {

namespace {
DeviceKind gDevice = DeviceKind::Phone;
}

DeviceKind UIScreen::device() { return gDevice; }
void UIScreen::setDevice(DeviceKind kind) { gDevice = kind; }

CGRect UIScreen::bounds() {
  return gDevice == DeviceKind::Phone ? CGRectMake(0, 0, 320, 480) : CGRectMake(0, 0, 1024, 768);
}

CGRect UIScreen::applicationFrame() {
  CGRect b = bounds();
  return CGRectMake(0, kStatusBarHeight, b.size.width, b.size.height - kStatusBarHeight);
}

}  // namespace platform
