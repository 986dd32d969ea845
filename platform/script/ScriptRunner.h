#pragma once
// Runs a tour script against the window, one step a line ('#' starts a comment):
//   wait S                 run S seconds of the clock (virtual headless, real in the window)
//   idle S                 run until no request is in flight (those the rows made for the next
//                          frame ask for included) nor an answer waits to be taken, no one-shot
//                          timer is due within 0.5 s, no view animation runs and no pending work is
//                          left (a map still to draw its view or to drop its flag), at most S
//                          seconds: of the clock, and of real time only while a transfer is in flight
//   tap "TEXT" | tap Controller/Outlet | tap X Y
//   double-tap ...         two taps at one place, as tap takes it, 0.1 s apart (the second has tap
//                          count 2)
//   drag X1 Y1 X2 Y2 [S]   one finger down at X1 Y1, moved to X2 Y2 over S seconds (0.3), lifted
//   pinch X Y SCALE [S]    two fingers about X Y, their span multiplied by SCALE over S seconds (0.3):
//                          above 1 they spread, below 1 they close
//   type "TEXT"            into the first responder
//   key NAME               Return, Backspace, Escape, Tab
//   row PATH S R           select a table row; accessory PATH S R: its blue button
//   alert N                button N of the top alert
//   expect "TEXT"          TEXT within the text of a visible view or alert; expect-not "TEXT"
//   dump                   the view tree on standard output
//   shot NAME              the composed frame as DIR/NAME.png
// A step that cannot be done stops the script with "script:LINE: why".

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/ui/UIKitTypes.h"

namespace platform {

class UIWindow;

class ScriptRunner {
 public:
  struct Step {
    int line = 0;
    std::string command;
    std::vector<std::string> args;  // quoted texts without their quotes
    std::vector<bool> quoted;
  };
  struct Failure {
    int line = 0;
    std::string why;
    std::string message() const;  // "script:LINE: why"
  };

  // The steps of a script, or the first line that cannot be read.
  static std::optional<Failure> parse(const std::string& text, std::vector<Step>& steps);

  // `frame` composes the window for shots; `shotsDir` is where they go.
  ScriptRunner(UIWindow& window, std::string shotsDir, std::function<Image()> frame);

  // Runs every step; the first that fails ends the run. `stop` is asked between steps (a terminate
  // request ends the script early, without failing it).
  std::optional<Failure> run(const std::vector<Step>& steps, const std::function<bool()>& stop = {});
  std::optional<Failure> runText(const std::string& text, const std::function<bool()>& stop = {});

  // Work that `idle` waits for besides requests, timers and view animations: `pending` says whether
  // some is left (asked between steps of the clock). The handle removes it.
  static int addPendingWork(std::function<bool()> pending);
  static void removePendingWork(int handle);

  // Between the two taps of a double tap.
  static constexpr double kDoubleTapGap = 0.1;

 private:
  std::string execute(const Step& step);
  std::string waitFor(double seconds);
  std::string idle(double seconds);
  // Fingers down at `from`, moved in even steps to `to` over `seconds` of the clock, lifted there.
  std::string gesture(const std::vector<CGPoint>& from, const std::vector<CGPoint>& to, double seconds);

  UIWindow& window_;
  std::string shotsDir_;
  std::function<Image()> frame_;
  std::function<bool()> stop_;
};

}  // namespace platform
