#include "platform/ui/Touch.h"

#include <gtest/gtest.h>

namespace {

// A responder that only knows how to end a touch still hears about a cancelled one: the system takes
// a finger away (an alert comes up) and the view must not be left thinking it is still down.
class EndRecorder : public platform::UIResponder {
 public:
  void touchesEnded(const std::vector<platform::UITouch>& touches, const platform::UIEvent& event) override {
    ended += static_cast<int>(touches.size());
    lastEventTouches = static_cast<int>(event.allTouches.size());
  }
  int ended = 0;
  int lastEventTouches = -1;
};

TEST(Touch, CancelledTouchesEndByDefault) {
  EndRecorder r;
  platform::UITouch t;
  t.location = {10, 20};
  t.previousLocation = {8, 18};
  t.phase = platform::UITouchPhase::Cancelled;
  platform::UIEvent ev;
  ev.allTouches = {t, t};
  r.touchesCancelled({t}, ev);
  EXPECT_EQ(r.ended, 1);
  EXPECT_EQ(r.lastEventTouches, 2);
}

}  // namespace
