#pragma once
// Monotonic clocks for the web services. Request time-outs and ping round trips are measured on
// a clock handed in by the owner, so tests can run them on a manual clock and stay deterministic.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace eng {

/// Time since an arbitrary fixed start. It is read from worker threads, so it must be thread-safe.
using WebClock = std::function<std::chrono::nanoseconds()>;

/// The process's steady clock.
WebClock SteadyWebClock();

/// A clock that moves only when told to; for tests. Thread-safe.
class ManualWebClock {
 public:
  void Advance(std::chrono::nanoseconds by) { now_.fetch_add(by.count()); }
  void Set(std::chrono::nanoseconds to) { now_.store(to.count()); }
  std::chrono::nanoseconds now() const { return std::chrono::nanoseconds(now_.load()); }
  /// A WebClock reading this clock; the clock must outlive every user of the function.
  WebClock AsWebClock() const {
    return [this] { return now(); };
  }

 private:
  std::atomic<std::int64_t> now_{0};
};

}  // namespace eng
