/*
 * Exercises AlertView together with the main RunLoop. A dismissal made in code reaches the
 * delegate only when the loop next runs. A process-wide observer hears show, message changes and
 * dismissal. A delegate cleared before delivery is not called. The fixture resets both shared
 * singletons around each test.
 */
#include <gtest/gtest.h>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/Alert.h"

using platform::AlertView;
using platform::RunLoop;

namespace {

struct Delegate : platform::AlertViewDelegate {
  std::vector<int> dismissed;
  void alertViewDidDismissWithButtonIndex(AlertView&, int index) override { dismissed.push_back(index); }
};

class AlertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RunLoop::main().reset();
    AlertView::resetAll();
  }
  void TearDown() override {
    // One test's observer lambda captures a local vector by reference, so the observer is removed
    // before that vector is gone.
    AlertView::setObserver({});
    AlertView::resetAll();
    RunLoop::main().reset();
  }
};

TEST_F(AlertTest, DismissalByCodeReachesTheDelegateAfterTheCallReturns) {
  Delegate d;
  auto a = AlertView::create("VelKor", "", &d, {"Отмена"});
  a->show();
  ASSERT_EQ(AlertView::visibleAlerts().size(), 1u);
  a->dismissWithClickedButtonIndex(0, true);
  EXPECT_TRUE(d.dismissed.empty());  // not yet: the caller finishes its own work first
  EXPECT_TRUE(AlertView::visibleAlerts().empty());
  EXPECT_FALSE(a->isVisible());
  a->dismissWithClickedButtonIndex(0, true);  // a second dismissal of a hidden alert is nothing
  // Runs the queued work once; only one dismissal arrives for the two calls.
  RunLoop::main().runOnce(0);
  EXPECT_EQ(d.dismissed, std::vector<int>{0});
}

TEST_F(AlertTest, ObserverSeesShowMessageChangesAndDismissal) {
  std::vector<std::string> seen;
  AlertView::setObserver([&](const AlertView& a, AlertView::Event e) {
    const char* kind = e == AlertView::Event::Shown ? "shown" : e == AlertView::Event::MessageChanged ? "changed" : "gone";
    seen.push_back(std::string(kind) + ":" + a.message());
  });
  Delegate d;
  auto a = AlertView::create("VelKor", "1", &d, {"ОК"});
  a->setMessage("0");  // not up yet: nobody hears
  a->show();
  a->setMessage("2");
  a->setMessage("2");  // unchanged
  a->clickButton(0);
  // The first entry is shown:0 because the message set before show is kept, and the repeated "2"
  // adds no event.
  EXPECT_EQ(seen, (std::vector<std::string>{"shown:0", "changed:2", "gone:2"}));
}

TEST_F(AlertTest, DelegateClearedBeforeTheDismissalArrivesHearsNothing) {
  auto d = std::make_unique<Delegate>();
  auto a = AlertView::create("VelKor", "x", d.get(), {"ОК"});
  a->show();
  a->dismissWithClickedButtonIndex(0, false);
  // The queued dismissal is still pending when the delegate is cleared and destroyed.
  a->setDelegate(nullptr);
  d.reset();
  RunLoop::main().runOnce(0);  // must not touch the gone delegate
  SUCCEED();
}

}  // namespace
