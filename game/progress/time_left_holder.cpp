/*
 * Stores a fixed end time, so reading the countdown needs no ticking.
 */
#include "game/progress/time_left_holder.h"

namespace game {

namespace {
const eng::UtcClock& SystemClock() {
  static const eng::SystemUtcClock clock;
  return clock;
}
}  // namespace

TimeLeftHolder::TimeLeftHolder(std::int64_t millisecondsLeft, const eng::UtcClock* clock)
    : clock_(clock ? clock : &SystemClock()) {
  // Reads clock_, which the initializer list has already set.
  UpdateLeftMilliseconds(millisecondsLeft);
}

void TimeLeftHolder::UpdateLeftMilliseconds(std::int64_t millisecondsLeft) {
  millisecondsLeftInitial_ = millisecondsLeft;
  fixationTimeMs_ = clock_->NowMs();
  // With now at 1000000 and 5000 ms left the end is 1005000; a read at 1002000 gives 3000 ms.
  endTimeMs_ = fixationTimeMs_ + millisecondsLeft;
}

std::chrono::milliseconds TimeLeftHolder::GetActualTimeLeft() const {
  return std::chrono::milliseconds(endTimeMs_ - clock_->NowMs());
}

}  // namespace game
