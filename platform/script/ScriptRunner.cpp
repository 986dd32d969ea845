#include "platform/script/ScriptRunner.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/base/Files.h"
#include "platform/base/Strings.h"
#include "platform/net/URLConnection.h"
#include "platform/runloop/RunLoop.h"
#include "platform/script/UIDriver.h"
#include "platform/ui/UIView.h"
#include "platform/ui/UIWindow.h"

namespace platform {

std::string ScriptRunner::Failure::message() const { return format("script:%d: %s", line, why.c_str()); }

std::optional<ScriptRunner::Failure> ScriptRunner::parse(const std::string& text, std::vector<Step>& steps) {
  steps.clear();
  int lineNo = 0;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end + 1;
    ++lineNo;
    Step step;
    step.line = lineNo;
    size_t i = 0;
    bool comment = false;
    while (i < line.size() && !comment) {
      char c = line[i];
      if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        comment = true;
      } else if (c == '"') {
        std::string word;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            word += line[i + 1];
            i += 2;
          } else if (line[i] == '"') {
            closed = true;
            ++i;
            break;
          } else {
            word += line[i++];
          }
        }
        if (!closed) return Failure{lineNo, "the quoted text is not closed"};
        if (step.command.empty()) return Failure{lineNo, "a step starts with its name, not a text"};
        step.args.push_back(word);
        step.quoted.push_back(true);
      } else {
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
        std::string word = line.substr(i, j - i);
        i = j;
        if (step.command.empty()) step.command = word;
        else step.args.push_back(word), step.quoted.push_back(false);
      }
    }
    if (!step.command.empty()) steps.push_back(std::move(step));
    if (end == text.size()) break;
  }
  // Steps are checked for their shape before anything runs.
  for (const Step& s : steps) {
    auto want = [&](size_t n, const char* usage) -> std::optional<Failure> {
      if (s.args.size() != n) return Failure{s.line, format("%s: usage %s", s.command.c_str(), usage)};
      return std::nullopt;
    };
    std::optional<Failure> f;
    const std::string& c = s.command;
    if (c == "wait" || c == "idle") f = want(1, (c + " SECONDS").c_str());
    else if (c == "tap" || c == "double-tap") {
      if (s.args.size() != 1 && s.args.size() != 2)
        f = Failure{s.line, format("%s: usage %s \"TEXT\" | %s PATH | %s X Y", c.c_str(), c.c_str(), c.c_str(), c.c_str())};
    } else if (c == "drag") {
      if (s.args.size() != 4 && s.args.size() != 5) f = Failure{s.line, "drag: usage drag X1 Y1 X2 Y2 [SECONDS]"};
    } else if (c == "pinch") {
      if (s.args.size() != 3 && s.args.size() != 4) f = Failure{s.line, "pinch: usage pinch X Y SCALE [SECONDS]"};
    } else if (c == "type") f = want(1, "type \"TEXT\"");
    else if (c == "key") f = want(1, "key Return|Backspace|Escape|Tab");
    else if (c == "row" || c == "accessory") f = want(3, (c + " PATH SECTION ROW").c_str());
    else if (c == "alert") f = want(1, "alert N");
    else if (c == "expect" || c == "expect-not") f = want(1, (c + " \"TEXT\"").c_str());
    else if (c == "dump") f = want(0, "dump");
    else if (c == "shot") f = want(1, "shot NAME");
    else f = Failure{s.line, "unknown step " + c};
    if (f) return f;
  }
  return std::nullopt;
}

ScriptRunner::ScriptRunner(UIWindow& window, std::string shotsDir, std::function<Image()> frame)
    : window_(window), shotsDir_(std::move(shotsDir)), frame_(std::move(frame)) {}

std::optional<ScriptRunner::Failure> ScriptRunner::runText(const std::string& text, const std::function<bool()>& stop) {
  std::vector<Step> steps;
  if (auto f = parse(text, steps)) return f;
  return run(steps, stop);
}

std::optional<ScriptRunner::Failure> ScriptRunner::run(const std::vector<Step>& steps, const std::function<bool()>& stop) {
  stop_ = stop;
  for (const Step& s : steps) {
    if (stop_ && stop_()) return std::nullopt;
    std::string why = execute(s);
    if (!why.empty()) return Failure{s.line, why};
  }
  return std::nullopt;
}

namespace {
bool number(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(out);
}
bool integer(const std::string& s, int& out) {
  double d;
  if (!number(s, d) || d != std::floor(d) || std::fabs(d) > 1e9) return false;
  out = static_cast<int>(d);
  return true;
}
bool plainName(const std::string& s) {
  if (s.empty() || s == "." || s == ".." || s.size() > 200) return false;
  for (unsigned char c : s)
    if (c == '/' || c == '\\' || c < 0x20) return false;
  return true;
}
double realNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

std::string ScriptRunner::waitFor(double seconds) {
  RunLoop& loop = RunLoop::main();
  if (loop.virtualClock()) {
    // In steps, so that network answers are taken in between.
    double left = seconds;
    while (left > 0) {
      double step = std::min(left, 0.05);
      loop.advance(step);
      left -= step;
      if (stop_ && stop_()) break;
    }
    return {};
  }
  loop.runUntil([&] { return stop_ && stop_(); }, seconds);
  return {};
}

namespace {
std::map<int, std::function<bool()>>& pendingWork() {
  static std::map<int, std::function<bool()>> work;
  return work;
}
bool workPending() {
  // A view still on its way shows neither where it was nor where it goes.
  if (UIView::animationsRunning()) return true;
  for (const auto& [handle, pending] : pendingWork())
    if (pending()) return true;
  return false;
}
}  // namespace

int ScriptRunner::addPendingWork(std::function<bool()> pending) {
  static int next = 0;
  pendingWork().emplace(++next, std::move(pending));
  return next;
}

void ScriptRunner::removePendingWork(int handle) { pendingWork().erase(handle); }

std::string ScriptRunner::idle(double seconds) {
  RunLoop& loop = RunLoop::main();
  const double startVirtual = loop.now(), startReal = realNow();
  // On the virtual clock real time counts only while a transfer is in flight (the clock stands still
  // then, as the network's time-outs count real time): counted otherwise, a slow machine would give
  // up before timers a fast one reaches, and a tour would not give the same frames everywhere.
  double networkWait = 0;
  // An answer is handed on to the next pass of the loop, so a transfer ended is not yet an answer
  // taken; and rows ask for their pictures only once they are made for drawing.
  auto quiet = [&] {
    return URLConnection::activeCount() == 0 && !loop.hasPostedTasks() && loop.nextOneShotTimerIn() > 0.5 && !workPending();
  };
  while (true) {
    const double passStart = realNow();
    loop.runOnce(0);
    // What the next frame shows is made now, as a shot would make it: what it asks for is waited for.
    window_.layoutAll();
    if (quiet() || (stop_ && stop_())) return {};
    double spent = loop.virtualClock() ? std::max(loop.now() - startVirtual, 0.0) + networkWait : realNow() - startReal;
    if (spent >= seconds) return {};
    if (URLConnection::activeCount() > 0) {
      loop.pollDescriptors(0.01);
      if (loop.virtualClock()) networkWait += realNow() - passStart;
    } else if (loop.hasPostedTasks()) {
      // They run on the next pass, at this time of the clock.
      continue;
    } else if (loop.virtualClock()) {
      // Pending work is done by repeating timers (a render tick): the clock goes on in small steps.
      double step = std::max(loop.nextOneShotTimerIn(), 0.001);
      if (workPending()) step = std::min(step, 0.02);
      loop.advance(std::min(step, seconds - spent));
    } else {
      loop.runOnce(std::min(0.05, std::max(0.0, loop.nextOneShotTimerIn())));
    }
  }
}

std::string ScriptRunner::gesture(const std::vector<CGPoint>& from, const std::vector<CGPoint>& to, double seconds) {
  const CGRect screen = window_.bounds();
  for (const std::vector<CGPoint>* ends : {&from, &to})
    for (CGPoint p : *ends)
      if (!CGRectContainsPoint(screen, p)) return format("a finger at %g %g would be outside the screen", p.x, p.y);
  auto fingers = [&](double k) {
    std::vector<TouchPoint> out;
    for (size_t i = 0; i < from.size(); ++i)
      out.push_back({static_cast<int>(i), CGPointMake(static_cast<float>(from[i].x + (to[i].x - from[i].x) * k),
                                                      static_cast<float>(from[i].y + (to[i].y - from[i].y) * k))});
    return out;
  };
  // A move about every sixtieth of a second, as a screen reports them; at least two, so that a
  // quick gesture still has a speed.
  const int steps = std::max(2, static_cast<int>(std::lround(seconds * 60)));
  window_.dispatchTouches(UITouchPhase::Began, fingers(0));
  for (int i = 1; i <= steps; ++i) {
    waitFor(seconds / steps);
    window_.dispatchTouches(UITouchPhase::Moved, fingers(static_cast<double>(i) / steps));
  }
  window_.dispatchTouches(UITouchPhase::Ended, fingers(1));
  RunLoop::main().runOnce(0);
  return {};
}

std::string ScriptRunner::execute(const Step& s) {
  UIDriver d(window_);
  const std::string& c = s.command;
  if (c == "wait" || c == "idle") {
    double sec;
    if (!number(s.args[0], sec) || sec < 0 || sec > 3600) return "not a number of seconds: " + s.args[0];
    return c == "wait" ? waitFor(sec) : idle(sec);
  }
  if (c == "tap" || c == "double-tap") {
    CGPoint at{};
    std::string why;
    if (s.args.size() == 2) {
      double x, y;
      if (!number(s.args[0], x) || !number(s.args[1], y)) return c + " X Y needs two numbers";
      why = d.pointInWindow(CGPointMake(static_cast<float>(x), static_cast<float>(y)), at);
    } else if (s.quoted[0]) {
      why = d.pointOfText(s.args[0], at);
    } else if (s.args[0].find('/') == std::string::npos) {
      return c + " needs a \"TEXT\" in quotes or a Controller/Outlet";
    } else {
      why = d.pointOfOutlet(s.args[0], at);
    }
    if (!why.empty()) return why;
    d.tap(at);
    if (c == "tap") return {};
    // The second tap comes where the first one went, as quickly as a person taps twice: within the
    // map's wait for a single tap.
    waitFor(kDoubleTapGap);
    return d.tap(at, 2);
  }
  if (c == "drag" || c == "pinch") {
    std::vector<double> n(s.args.size());
    for (size_t i = 0; i < n.size(); ++i)
      if (!number(s.args[i], n[i])) return c + ": not a number: " + s.args[i];
    const size_t timed = c == "drag" ? 5 : 4;
    const double sec = n.size() == timed ? n.back() : 0.3;
    if (sec <= 0 || sec > 60) return c + ": the seconds are more than 0 and at most 60";
    auto pt = [](double x, double y) { return CGPointMake(static_cast<float>(x), static_cast<float>(y)); };
    if (c == "drag") return gesture({pt(n[0], n[1])}, {pt(n[2], n[3])}, sec);
    const double scale = n[2];
    if (scale < 0.1 || scale > 10) return "pinch: SCALE is from 0.1 to 10";
    // The fingers start 60 points apart when they spread, and end so when they close.
    const double start = (scale >= 1 ? 30 : 30 / scale), end = start * scale;
    return gesture({pt(n[0] + start, n[1]), pt(n[0] - start, n[1])}, {pt(n[0] + end, n[1]), pt(n[0] - end, n[1])}, sec);
  }
  if (c == "type") return d.type(s.args[0]);
  if (c == "key") return d.key(s.args[0]);
  if (c == "row" || c == "accessory") {
    int sec, row;
    if (!integer(s.args[1], sec) || !integer(s.args[2], row)) return c + ": SECTION and ROW are numbers";
    return c == "row" ? d.row(s.args[0], sec, row) : d.accessory(s.args[0], sec, row);
  }
  if (c == "alert") {
    int n;
    if (!integer(s.args[0], n)) return "alert needs a button number";
    return d.alert(n);
  }
  if (c == "expect") return d.expect(s.args[0], true);
  if (c == "expect-not") return d.expect(s.args[0], false);
  if (c == "dump") {
    std::fputs(d.dump().c_str(), stdout);
    std::fflush(stdout);
    return {};
  }
  if (c == "shot") {
    if (!plainName(s.args[0])) return "a shot is named by a plain file name: " + s.args[0];
    if (shotsDir_.empty()) return "no folder for shots (--shots DIR)";
    if (!frame_) return "no frames can be made here";
    Image img = frame_();
    if (img.empty()) return "the frame could not be composed";
    std::string path = joinPath(shotsDir_, s.args[0] + ".png");
    if (!img.writePNG(path)) return "cannot write " + path;
    return {};
  }
  return "unknown step " + c;
}

}  // namespace platform
