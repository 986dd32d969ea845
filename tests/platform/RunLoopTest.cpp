#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/runloop/RunLoop.h"

using platform::RunLoop;
using platform::TimerRef;

namespace {

// Each test gets a clean main loop on the virtual clock and leaves it clean and real.
class RunLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loop().reset();
    loop().setVirtualClock(true);
  }
  void TearDown() override {
    loop().reset();
    loop().setVirtualClock(false);
  }
  static RunLoop& loop() { return RunLoop::main(); }
  std::vector<std::string> events;
};

}  // namespace

TEST_F(RunLoopTest, OneShotFiresOnceAndRepeatingKeepsItsCadence) {
  TimerRef once = loop().scheduleTimer(0.5, false, [&] { events.push_back("once@" + std::to_string(loop().now())); });
  int ticks = 0;
  TimerRef rep = loop().scheduleTimer(0.3, true, [&] { ++ticks; });
  loop().advance(0.4);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(ticks, 1);
  loop().advance(0.6);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0], "once@" + std::to_string(0.5));  // fired at its own time, not the end of the step
  EXPECT_FALSE(once->isValid());
  EXPECT_EQ(ticks, 3);  // 0.3, 0.6, 0.9
  loop().advance(10);
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(ticks, 36);
  EXPECT_TRUE(rep->isValid());
  rep->invalidate();
  loop().advance(10);
  EXPECT_EQ(ticks, 36);
  EXPECT_EQ(loop().pendingTimers(), 0u);
}

// A beat that starts at once: its first firing on the loop's next pass, with the clock standing still,
// then its cadence from there.
TEST_F(RunLoopTest, ARepeatingTimerMayFireFirstOnTheNextPass) {
  loop().advance(0.25);
  std::vector<double> at;
  TimerRef beat = loop().scheduleRepeatingTimer(0.1, 0, [&] { at.push_back(loop().now()); });
  EXPECT_TRUE(at.empty()) << "fired inside the call that scheduled it";
  loop().runOnce(0);
  ASSERT_EQ(at.size(), 1u);
  EXPECT_DOUBLE_EQ(at[0], 0.25);
  loop().advance(0.25);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at[1], 0.35, 1e-9);
  EXPECT_NEAR(at[2], 0.45, 1e-9);
  beat->invalidate();
  TimerRef later = loop().scheduleRepeatingTimer(0.1, 0.05, [&] { at.push_back(loop().now()); });
  loop().advance(0.06);
  ASSERT_EQ(at.size(), 4u);
  EXPECT_NEAR(at[3], 0.55, 1e-9);
}

TEST_F(RunLoopTest, VirtualClockFiresDueTimersInTimeOrder) {
  for (double t : {0.3, 0.1, 0.2, 0.1, 5.0}) {
    std::string name = std::to_string(t);
    loop().scheduleTimer(t, false, [this, name] { events.push_back(name); });
  }
  loop().advance(1.0);
  EXPECT_EQ(events, (std::vector<std::string>{std::to_string(0.1), std::to_string(0.1), std::to_string(0.2),
                                              std::to_string(0.3)}));
  EXPECT_DOUBLE_EQ(loop().now(), 1.0);
  EXPECT_EQ(loop().pendingTimers(), 1u);
}

TEST_F(RunLoopTest, TimersScheduledFromCallbacksAndTasksBetweenThem) {
  loop().scheduleTimer(0.1, false, [&] {
    events.push_back("a");
    loop().post([&] { events.push_back("task after a"); });
    loop().scheduleTimer(0.1, false, [&] { events.push_back("b at " + std::to_string(loop().now())); });
  });
  loop().scheduleTimer(0.15, false, [&] { events.push_back("c"); });
  loop().advance(1);
  EXPECT_EQ(events, (std::vector<std::string>{"a", "task after a", "c", "b at " + std::to_string(0.2)}));
}

TEST_F(RunLoopTest, InvalidationInsideACallback) {
  int own = 0, other = 0;
  TimerRef self;
  self = loop().scheduleTimer(0.1, true, [&] {
    if (++own == 3) self->invalidate();
  });
  TimerRef victim = loop().scheduleTimer(0.25, false, [&] { ++other; });
  loop().scheduleTimer(0.2, false, [&] { victim->invalidate(); });
  loop().advance(2);
  EXPECT_EQ(own, 3);
  EXPECT_EQ(other, 0);
  EXPECT_EQ(loop().pendingTimers(), 0u);
}

TEST_F(RunLoopTest, PostedTasksRunInOrderAndLaterPostsWaitForTheNextPass) {
  for (int i = 0; i < 3; ++i)
    loop().post([this, i] {
      events.push_back("t" + std::to_string(i));
      if (i == 0) loop().post([this] { events.push_back("nested"); });
    });
  loop().runOnce(0);
  EXPECT_EQ(events, (std::vector<std::string>{"t0", "t1", "t2"}));
  loop().runOnce(0);
  EXPECT_EQ(events.back(), "nested");
}

TEST_F(RunLoopTest, TimersKeepTheirRemainingTimeWhenTheClockChanges) {
  loop().setVirtualClock(false);
  bool fired = false;
  loop().scheduleTimer(30, false, [&] { fired = true; });
  loop().setVirtualClock(true);
  loop().advance(29);
  EXPECT_FALSE(fired);
  loop().advance(1.5);
  EXPECT_TRUE(fired);
}

TEST_F(RunLoopTest, WatchesAPipeUntilUnwatched) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  std::string got;
  int id = 0;
  id = loop().watchFd(fds[0], POLLIN, [&](short revents) {
    ASSERT_TRUE(revents & POLLIN);
    char buf[16];
    ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n > 0) got.append(buf, static_cast<size_t>(n));
    if (got.size() >= 5) loop().unwatchFd(id);
  });
  loop().runOnce(0);
  EXPECT_TRUE(got.empty());
  ASSERT_EQ(::write(fds[1], "abc", 3), 3);
  loop().advance(0.01);
  EXPECT_EQ(got, "abc");
  ASSERT_EQ(::write(fds[1], "de", 2), 2);
  EXPECT_TRUE(loop().runUntil([&] { return got.size() == 5; }, 1.0));
  ASSERT_EQ(::write(fds[1], "fg", 2), 2);
  loop().runOnce(0);
  EXPECT_EQ(got, "abcde");  // no longer watched
  ::close(fds[0]);
  ::close(fds[1]);
}

TEST_F(RunLoopTest, RealClockTimerFiresFromRunUntil) {
  loop().setVirtualClock(false);
  bool fired = false;
  loop().scheduleTimer(0.02, false, [&] { fired = true; });
  EXPECT_TRUE(loop().runUntil([&] { return fired; }, 5.0));
  EXPECT_FALSE(loop().runUntil([] { return false; }, 0.05));  // and a deadline ends the wait
}

// A real timer on the virtual clock: it fires by real time while the clock stands, and the clock does
// not pass its place until it has fired, so timers after that place fire after it.
TEST_F(RunLoopTest, ARealTimerHoldsTheVirtualClockAtItsPlace) {
  auto record = [this](const char* name) {
    return [this, name] { events.push_back(std::string(name) + "@" + std::to_string(loop().now())); };
  };
  loop().scheduleTimer(0.1, false, record("before"));
  const double realStart = RunLoop::realNow();
  TimerRef real = loop().scheduleRealTimer(0.2, record("real"));
  loop().scheduleTimer(0.3, false, record("after"));
  loop().advance(1);
  EXPECT_GE(RunLoop::realNow() - realStart, 0.2);
  EXPECT_EQ(events, (std::vector<std::string>{"before@" + std::to_string(0.1), "real@" + std::to_string(0.2),
                                              "after@" + std::to_string(0.3)}));
  EXPECT_FALSE(real->isValid());

  // Invalidated while the clock waits for it (an answer came): the clock goes on at once.
  events.clear();
  TimerRef dropped = loop().scheduleRealTimer(100, record("never"));
  loop().scheduleRealTimer(0.05, [&] { dropped->invalidate(); });
  loop().advance(200);
  EXPECT_TRUE(events.empty());
  EXPECT_DOUBLE_EQ(loop().now(), 201.0);

  // The clock standing still, it fires by real time alone and leaves the clock where it is.
  events.clear();
  loop().scheduleRealTimer(0.05, record("still"));
  const double until = RunLoop::realNow() + 5;
  while (events.empty() && RunLoop::realNow() < until) {
    loop().runOnce(0);
    ::usleep(1000);
  }
  EXPECT_EQ(events, std::vector<std::string>{"still@" + std::to_string(201.0)});
}
