#include "platform/runloop/RunLoop.h"

#include <poll.h>

#include <algorithm>
#include <limits>
#include <chrono>
#include <cmath>

namespace platform {

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

double RunLoop::realNow() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double RunLoop::now() const { return virtual_ ? virtualNow_ : realNow(); }

TimerRef RunLoop::addTimer(double seconds, bool repeats, double first, std::function<void()> fire) {
  auto t = std::make_shared<TimerHandle>();
  t->fire_ = std::move(fire);
  t->interval_ = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
  t->repeats_ = repeats;
  t->fireAt_ = now() + (std::isfinite(first) && first > 0 ? first : 0);
  timers_.emplace(std::make_pair(t->fireAt_, seq_++), t);
  return t;
}

TimerRef RunLoop::scheduleTimer(double seconds, bool repeats, std::function<void()> fire) {
  return addTimer(seconds, repeats, seconds, std::move(fire));
}

TimerRef RunLoop::scheduleRepeatingTimer(double seconds, double first, std::function<void()> fire) {
  return addTimer(seconds, true, first, std::move(fire));
}

TimerRef RunLoop::scheduleRealTimer(double seconds, std::function<void()> fire) {
  TimerRef t = scheduleTimer(seconds, false, std::move(fire));
  t->real_ = true;
  t->realFireAt_ = realNow() + t->interval_;
  return t;
}

void RunLoop::post(std::function<void()> task) { tasks_.push_back(std::move(task)); }

int RunLoop::watchFd(int fd, short events, std::function<void(short)> onReady) {
  int id = nextWatchId_++;
  watches_.push_back(Watch{id, fd, events, std::move(onReady)});
  return id;
}

void RunLoop::unwatchFd(int watchId) {
  std::erase_if(watches_, [watchId](const Watch& w) { return w.id == watchId; });
}

void RunLoop::setVirtualClock(bool on) {
  if (on == virtual_) return;
  double before = now();
  if (on) virtualNow_ = 0;
  virtual_ = on;
  // Timers already scheduled keep their remaining time on the new clock; otherwise a timer set on
  // the monotonic clock would never come due on the virtual one (and the reverse would fire at once).
  double shift = now() - before;
  std::multimap<std::pair<double, uint64_t>, TimerRef> moved;
  for (auto& [key, t] : timers_) {
    t->fireAt_ = t->real_ && !on ? t->realFireAt_ : t->fireAt_ + shift;
    moved.emplace(std::make_pair(t->fireAt_, key.second), t);
  }
  timers_.swap(moved);
}

void RunLoop::runPostedTasks() {
  // Only the tasks present now: a task that posts another leaves it for the next pass.
  size_t n = tasks_.size();
  for (size_t i = 0; i < n && !tasks_.empty(); ++i) {
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
  }
}

double RunLoop::nextTimerAt() const {
  for (const auto& [key, t] : timers_)
    if (t->valid_) return key.first;
  return INFINITY;
}

bool RunLoop::fireNextDueTimer(double upTo) {
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (!it->second->valid_) {
      it = timers_.erase(it);
      continue;
    }
    if (it->first.first > upTo) return false;
    if (virtual_ && it->second->real_) {
      ++it;
      continue;
    }
    TimerRef t = it->second;
    timers_.erase(it);
    if (virtual_ && t->fireAt_ > virtualNow_) virtualNow_ = t->fireAt_;
    if (t->repeats_) {
      // A repeating timer keeps its cadence; missed beats are skipped, not fired in a burst.
      double step = t->interval_ > 0 ? t->interval_ : 1e-3;
      double next = t->fireAt_ + step;
      double current = now();
      if (next <= current && !virtual_) next = current + step;
      t->fireAt_ = next;
      timers_.emplace(std::make_pair(t->fireAt_, seq_++), t);
    } else {
      t->valid_ = false;
    }
    auto fire = t->fire_;  // the callback may invalidate or drop the timer
    fire();
    return true;
  }
  return false;
}

void RunLoop::fireDueRealTimers() {
  if (!virtual_) return;
  const double real = realNow();
  // Bounded, as a pass of the loop is, in case a callback keeps scheduling new ones.
  for (int fired = 0; fired < 64; ++fired) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [real](const auto& kv) {
      return kv.second->valid_ && kv.second->real_ && kv.second->realFireAt_ <= real;
    });
    if (it == timers_.end()) return;
    TimerRef t = it->second;
    timers_.erase(it);
    t->valid_ = false;
    auto fire = t->fire_;
    fire();
  }
}

TimerRef RunLoop::firstRealTimer() const {
  if (!virtual_) return nullptr;
  for (const auto& [key, t] : timers_)
    if (t->valid_ && t->real_) return t;
  return nullptr;
}

void RunLoop::waitForRealTimer(const TimerHandle& held) {
  // In short waits: descriptors that answer may end the transfer and with it the timer.
  pollFds(static_cast<int>(std::ceil(std::clamp(held.realFireAt_ - realNow(), 0.0, 0.05) * 1000.0)), true);
}

void RunLoop::pollFds(int timeoutMs, bool realWait) {
  const int wait = virtual_ && !realWait ? 0 : timeoutMs;
  if (watches_.empty()) {
    if (wait > 0) ::poll(nullptr, 0, wait);
    return;
  }
  std::vector<pollfd> fds;
  std::vector<int> ids;
  for (const auto& w : watches_) {
    fds.push_back(pollfd{w.fd, w.events, 0});
    ids.push_back(w.id);
  }
  int n = ::poll(fds.data(), fds.size(), wait);
  if (n <= 0) return;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    // A callback may remove watches, this one included: look it up again each time.
    auto it = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& w) { return w.id == ids[i]; });
    if (it == watches_.end()) continue;
    auto cb = it->onReady;
    cb(fds[i].revents);
  }
}

void RunLoop::runOnce(double maxWait) {
  runPostedTasks();
  fireDueRealTimers();
  double current = now();
  int fired = 0;
  // Bound the timers fired in one pass so that descriptors are never starved.
  while (fired < 64 && fireNextDueTimer(current)) ++fired;
  double wait = std::max(0.0, maxWait);
  if (!tasks_.empty()) wait = 0;
  double next = nextTimerAt();
  if (std::isfinite(next)) wait = std::min(wait, std::max(0.0, next - now()));
  pollFds(static_cast<int>(std::ceil(wait * 1000.0)));
}

bool RunLoop::runUntil(const std::function<bool()>& done, double timeoutSeconds) {
  double deadline = now() + timeoutSeconds;
  while (!done()) {
    if (now() >= deadline) return done();
    if (virtual_) {
      runOnce(0);
      if (done()) return true;
      if (TimerRef held = firstRealTimer(); held && held->fireAt_ <= virtualNow_) {
        // The clock stands at a real timer's place until it fires: wait for it in real time.
        waitForRealTimer(*held);
        continue;
      }
      // Nothing more can happen without time passing: move to the next timer (or by a small step
      // so descriptors get polled again).
      double next = nextTimerAt();
      double step = std::isfinite(next) ? std::max(0.0, next - virtualNow_) : 0.01;
      if (tasks_.empty()) advance(std::min(std::max(step, 0.0), deadline - virtualNow_));
    } else {
      runOnce(std::min(0.05, deadline - now()));
    }
  }
  return true;
}

void RunLoop::run() {
  stopped_ = false;
  while (!stopped_) runOnce(0.5);
}

void RunLoop::advance(double seconds) {
  if (!virtual_) return;
  double target = virtualNow_ + std::max(0.0, seconds);
  for (;;) {
    runPostedTasks();
    fireDueRealTimers();
    TimerRef held = firstRealTimer();
    if (fireNextDueTimer(held ? std::min(target, held->fireAt_) : target)) continue;
    if (!held || held->fireAt_ >= target) break;
    // The clock would pass a real timer that has not fired yet: it stops at the timer's place and
    // waits for it in real time, taking descriptors meanwhile.
    virtualNow_ = std::max(virtualNow_, held->fireAt_);
    waitForRealTimer(*held);
  }
  virtualNow_ = target;
  runPostedTasks();
  pollFds(0);
}

void RunLoop::reset() {
  // A forgotten timer says so: its owner then schedules a new one rather than wait on it.
  for (auto& [key, t] : timers_) t->valid_ = false;
  timers_.clear();
  tasks_.clear();
  watches_.clear();
  stopped_ = false;
  virtualNow_ = 0;
}

double RunLoop::nextOneShotTimerIn() const {
  for (const auto& [key, t] : timers_)
    if (t->valid_ && !t->repeats_) return std::max(0.0, key.first - now());
  return std::numeric_limits<double>::infinity();
}

void RunLoop::pollDescriptors(double maxWait) {
  pollFds(static_cast<int>(std::ceil(std::max(0.0, maxWait) * 1000.0)), true);
}

size_t RunLoop::pendingTimers() const {
  return static_cast<size_t>(std::count_if(timers_.begin(), timers_.end(), [](const auto& kv) { return kv.second->valid_; }));
}

}  // namespace platform
