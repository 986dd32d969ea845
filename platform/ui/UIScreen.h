#pragma once
// The device the interface runs as: its screen in points (phone 320 x 480, tablet 1024 x 768 in
// landscape), the 20-point status bar, and the device model string screens test.

#include <string>

#include "platform/ui/UIKitTypes.h"

namespace platform {

enum class DeviceKind { Phone, Tablet };

class UIScreen {
 public:
  static DeviceKind device();
  static void setDevice(DeviceKind kind);
  // The whole screen, in points.
  static CGRect bounds();
  // The screen less the status bar.
  static CGRect applicationFrame();
  static constexpr float kStatusBarHeight = 20;
};

}  // namespace platform
