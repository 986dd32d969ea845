#pragma once
// The application's life cycle: launch, active, resign active, background, terminate. The host's main()
// hands a delegate to ApplicationMain, which runs the main run loop until the application terminates.
// SIGINT and SIGTERM arrive as "terminate" on the run loop (a self-pipe): the delegate does its work
// there, never inside a signal handler.

#include <functional>

#include "platform/runloop/RunLoop.h"

namespace platform {

class ApplicationDelegate {
 public:
  virtual ~ApplicationDelegate() = default;
  virtual void applicationDidFinishLaunching() {}
  virtual void applicationWillResignActive() {}
  virtual void applicationDidEnterBackground() {}
  virtual void applicationWillEnterForeground() {}
  virtual void applicationDidBecomeActive() {}
  virtual void applicationWillTerminate() {}
};

// Launches (didFinishLaunching, then didBecomeActive), runs `loop` until termination is asked for,
// then calls willTerminate and returns 0.
int ApplicationMain(ApplicationDelegate& delegate, RunLoop& loop = RunLoop::main());
// The same life cycle with `drive` in place of running the loop: it runs the loop itself (a scripted
// tour), returns its exit status, and should return soon after loop.stopRequested() turns true (a
// signal or a closed window). willTerminate follows either way.
int ApplicationMain(ApplicationDelegate& delegate, RunLoop& loop, const std::function<int()>& drive);

// Asks the running application to terminate, as a signal would (safe from a signal handler).
void requestTerminate();

// Moves a running application between active, inactive and background, as the window system would
// (a window losing focus, being minimised). Runs the delegate's callbacks in the platform's order.
void enterBackground();
void enterForeground();

// Whether the screen may dim while the program runs. Nothing dims here; the setting is kept.
void setIdleTimerDisabled(bool disabled);
bool idleTimerDisabled();

}  // namespace platform
