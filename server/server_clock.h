#pragma once
// The clock of the account rules (chest timers, free chest, daily bonus, offers): milliseconds of
// wall time since the Unix epoch. Injected into the server; tests use ManualServerClock and move it
// by hand. Network time-outs and battle ticks run on the real steady clock, not on this one.
// Thread-safe.
#include <atomic>
#include <chrono>
#include <cstdint>

namespace kvserver {

class ServerClock {
 public:
  virtual ~ServerClock() = default;
  /// ms since the Unix epoch.
  virtual std::int64_t NowMs() const = 0;
};

class SystemServerClock final : public ServerClock {
 public:
  std::int64_t NowMs() const override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch()).count();
  }
};

class ManualServerClock final : public ServerClock {
 public:
  explicit ManualServerClock(std::int64_t startMs = 1'700'000'000'000) : now_(startMs) {}
  std::int64_t NowMs() const override { return now_.load(); }
  void Advance(std::int64_t ms) { now_ += ms; }
  void Set(std::int64_t ms) { now_ = ms; }

 private:
  std::atomic<std::int64_t> now_;
};

}  // namespace kvserver
