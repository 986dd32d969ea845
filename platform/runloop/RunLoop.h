#pragma once
// The main thread's run loop: timers, posted tasks and file descriptor watches. Everything the
// system does runs from here, on one thread. A virtual clock lets tests move time by hand.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include <deque>

namespace platform {

class RunLoop;

// A scheduled timer. Dropping the handle does not stop it; invalidate() does.
class TimerHandle {
 public:
  void invalidate() { valid_ = false; }
  bool isValid() const { return valid_; }
  double interval() const { return interval_; }
  bool repeats() const { return repeats_; }

 private:
  friend class RunLoop;
  std::function<void()> fire_;
  double interval_ = 0;
  double fireAt_ = 0;
  bool repeats_ = false;
  bool valid_ = true;
  bool real_ = false;       // counts real time whatever the clock (scheduleRealTimer)
  double realFireAt_ = 0;   // monotonic seconds, for real timers
};
using TimerRef = std::shared_ptr<TimerHandle>;

class RunLoop {
 public:
  // The run loop of the process (the main thread's).
  static RunLoop& main();

  // Fires `fire` after `seconds` (and then every `seconds` when repeating) until invalidated.
  TimerRef scheduleTimer(double seconds, bool repeats, std::function<void()> fire);
  // A repeating timer whose first firing comes `first` seconds from now (0: on the next pass of the
  // loop), then every `seconds`: a beat that starts at once.
  TimerRef scheduleRepeatingTimer(double seconds, double first, std::function<void()> fire);
  // Fires `fire` once `seconds` of real time have passed, whatever the clock: network time-outs.
  // On the virtual clock such a timer also has its place on the clock, `seconds` ahead, and time is
  // not let past that place before the timer fired: the loop stops the clock there and waits for it
  // in real time (a call that moves the clock then takes real time). Fired early in real time, it
  // does not move the clock.
  TimerRef scheduleRealTimer(double seconds, std::function<void()> fire);
  // Runs `task` on a later pass of the loop, after the current call returns; tasks keep their order.
  void post(std::function<void()> task);
  // A task posted and not yet run (an answer handed on to run on the next pass).
  bool hasPostedTasks() const { return !tasks_.empty(); }

  // Calls `onReady` with poll's revents whenever `fd` is ready for `events` (POLLIN, POLLOUT).
  int watchFd(int fd, short events, std::function<void(short revents)> onReady);
  void unwatchFd(int watchId);

  // Seconds on the loop's clock (monotonic, or the virtual clock).
  double now() const;
  // Seconds on the monotonic clock, whatever the loop's clock.
  static double realNow();

  // With the virtual clock on, time moves only by advance(): timers due by then fire in order,
  // posted tasks run between them (real timers hold it: see scheduleRealTimer). File descriptors are still polled (without waiting).
  void setVirtualClock(bool on);
  bool virtualClock() const { return virtual_; }
  void advance(double seconds);

  // One pass: posted tasks, due timers, then waiting at most maxWait seconds for descriptors.
  void runOnce(double maxWait);
  // Runs passes until done() is true or timeout seconds of the loop's clock passed; true when done.
  bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
  // Runs until stop().
  void run();
  void stop() { stopped_ = true; }

  // Forgets every timer (each then reports itself invalid), task and watch (tests start from a clean
  // loop).
  void reset();

  size_t pendingTimers() const;
  // Seconds until the next one-shot timer fires (infinity when there is none): repeating ticks do
  // not count, so "nothing due" can be told while a frame timer runs.
  double nextOneShotTimerIn() const;
  // Waits up to maxWait seconds of real time for descriptors, whatever the clock (drivers that wait
  // for the network while the virtual clock stands still).
  void pollDescriptors(double maxWait);
  // Whether stop() was asked and not yet honoured by run().
  bool stopRequested() const { return stopped_; }

 private:
  // A timer that fires first `first` seconds from now, then every `seconds` when repeating.
  TimerRef addTimer(double seconds, bool repeats, double first, std::function<void()> fire);
  void runPostedTasks();
  // Fires the first timer due by `upTo`; on the virtual clock it passes over real timers.
  bool fireNextDueTimer(double upTo);
  // On the virtual clock real timers fire here, once their real time has come.
  void fireDueRealTimers();
  // The real timer with the first place on the virtual clock, or none.
  TimerRef firstRealTimer() const;
  // Takes descriptors, in real time, for a little while or until `held` is due.
  void waitForRealTimer(const TimerHandle& held);
  double nextTimerAt() const;
  // Waits up to timeoutMs for descriptors: on the real clock, or on either clock when realWait.
  void pollFds(int timeoutMs, bool realWait = false);

  std::multimap<std::pair<double, uint64_t>, TimerRef> timers_;
  std::deque<std::function<void()>> tasks_;
  struct Watch {
    int id;
    int fd;
    short events;
    std::function<void(short)> onReady;
  };
  std::vector<Watch> watches_;
  int nextWatchId_ = 1;
  uint64_t seq_ = 0;
  bool virtual_ = false;
  double virtualNow_ = 0;
  bool stopped_ = false;
};

}  // namespace platform
