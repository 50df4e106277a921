#pragma once
// Real-time clocks. The world reads real time through one of these, so tests and tools can drive
// time by hand; both are safe to read from any thread.
#include <atomic>
#include <chrono>

namespace eng {

class RealClock {
 public:
  virtual ~RealClock() = default;
  /// Monotonic seconds from an arbitrary origin.
  virtual double Seconds() const = 0;
};

/// The machine's monotonic clock.
class SteadyClock final : public RealClock {
 public:
  double Seconds() const override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
};

/// A clock that moves only when told to.
class ManualClock final : public RealClock {
 public:
  explicit ManualClock(double start = 0.0) : now_(start) {}
  double Seconds() const override { return now_.load(std::memory_order_acquire); }
  void Advance(double seconds) { now_.store(now_.load() + seconds, std::memory_order_release); }
  void Set(double seconds) { now_.store(seconds, std::memory_order_release); }

 private:
  std::atomic<double> now_;
};

/// Wall-clock time in UTC (for daily countdowns and server times); injectable like the others.
class UtcClock {
 public:
  virtual ~UtcClock() = default;
  /// Milliseconds since the Unix epoch.
  virtual long long NowMs() const = 0;
};

class SystemUtcClock final : public UtcClock {
 public:
  long long NowMs() const override {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  }
};

class ManualUtcClock final : public UtcClock {
 public:
  explicit ManualUtcClock(long long nowMs = 0) : now_(nowMs) {}
  long long NowMs() const override { return now_.load(); }
  void Set(long long ms) { now_.store(ms); }
  void Advance(long long ms) { now_.fetch_add(ms); }

 private:
  std::atomic<long long> now_;
};

}  // namespace eng
