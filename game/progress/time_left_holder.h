#pragma once
// `TimeLeftHolder`: a countdown fixed to the UTC wall clock at the moment a server's "milliseconds
// left" arrived. The time left is the end time minus the clock's now, so it follows the wall clock:
// moving the device clock forward shortens it, and it goes negative once the end has passed.
// Main thread only; the clock is injected (none: the system UTC clock).
#include <chrono>
#include <cstdint>

#include "engine/core/clock.h"

namespace game {

class TimeLeftHolder {
 public:
  /// `clock` must outlive the holder; none: the system UTC clock.
  explicit TimeLeftHolder(std::int64_t millisecondsLeft, const eng::UtcClock* clock = nullptr);

  /// Fixes a new countdown of `millisecondsLeft` ms from the clock's now.
  void UpdateLeftMilliseconds(std::int64_t millisecondsLeft);
  /// End time minus now; negative once the end has passed.
  std::chrono::milliseconds GetActualTimeLeft() const;

  std::int64_t millisecondsLeftInitial() const { return millisecondsLeftInitial_; }
  /// UTC ms since the epoch at which the value was given.
  std::int64_t fixationTime() const { return fixationTimeMs_; }
  /// UTC ms since the epoch at which the countdown ends.
  std::int64_t endTime() const { return endTimeMs_; }

 private:
  const eng::UtcClock* clock_;
  std::int64_t millisecondsLeftInitial_ = 0;
  std::int64_t fixationTimeMs_ = 0;
  std::int64_t endTimeMs_ = 0;
};

}  // namespace game
