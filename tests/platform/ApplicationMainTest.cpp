/*
 * Runs platform::ApplicationMain on the main run loop with a Recorder delegate and checks the
 * order of the lifecycle callbacks. The fixture's run() schedules the test's action on a timer
 * shortly after start. It also schedules a 5-second guard that stops the loop and sets timedOut if
 * nothing else ends the run. The loop is reset around each test so leftover timers do not carry
 * over.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/ApplicationMain.h"

namespace {

// Appends one word per lifecycle callback, in the order the callbacks arrive.
struct Recorder : platform::ApplicationDelegate {
  std::vector<std::string> events;
  void applicationDidFinishLaunching() override { events.push_back("launch"); }
  void applicationWillResignActive() override { events.push_back("resign"); }
  void applicationDidEnterBackground() override { events.push_back("background"); }
  void applicationWillEnterForeground() override { events.push_back("foreground"); }
  void applicationDidBecomeActive() override { events.push_back("active"); }
  void applicationWillTerminate() override { events.push_back("terminate"); }
};

class ApplicationMainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop.reset();
    loop.setVirtualClock(false);
  }
  void TearDown() override { loop.reset(); }

  // Runs the application with `during` fired once from the loop; a guard ends a run that never
  // terminates.
  int run(Recorder& app, std::function<void()> during) {
    // "tick" marks where the action ran in the event list.
    loop.scheduleTimer(0.01, false, [&app, during] {
      app.events.push_back("tick");
      during();
    });
    loop.scheduleTimer(5.0, false, [this] {
      timedOut = true;
      loop.stop();
    });
    return platform::ApplicationMain(app, loop);
  }

  platform::RunLoop& loop = platform::RunLoop::main();
  bool timedOut = false;
};

TEST_F(ApplicationMainTest, SignalsTerminateThroughTheRunLoop) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    timedOut = false;
    Recorder app;
    // The signal is raised inside the loop, and the run must end with status 0 after the terminate
    // callback.
    EXPECT_EQ(run(app, [sig] { ::raise(sig); }), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(app.events, (std::vector<std::string>{"launch", "active", "tick", "terminate"}));
    // The previous disposition is back once the application has ended.
    struct sigaction now {};
    ::sigaction(sig, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    // The unfired 5-second guard is still scheduled, and resetting drops it before the next
    // signal's run.
    loop.reset();
  }
}

TEST_F(ApplicationMainTest, BackgroundAndForegroundFollowThePlatformOrder) {
  Recorder app;
  EXPECT_EQ(run(app,
                [] {
                  platform::enterBackground();
                  platform::enterBackground();  // already there: nothing
                  platform::enterForeground();
                  platform::requestTerminate();
                }),
            0);
  EXPECT_FALSE(timedOut);
  // Going to the background passes through resign first, and coming back passes through foreground
  // then active; the repeated background adds nothing.
  EXPECT_EQ(app.events, (std::vector<std::string>{"launch", "active", "tick", "resign", "background", "foreground",
                                                  "active", "terminate"}));
}

}  // namespace
