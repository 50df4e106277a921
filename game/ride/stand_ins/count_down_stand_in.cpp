/*
 * Counts down through a chain of one-shot timer callbacks, each step scheduling the next; a
 * generation number captured by the steps makes those of a replaced countdown return without
 * effect.
 */
#include "game/ride/stand_ins/count_down_stand_in.h"

#include "engine/core/object.h"
#include "game/core/time_helper.h"

namespace game {

void CountDownAnimatorStandIn::InitStartCountDown(int ticks, std::function<void()> callback) {
  const int generation = ++generation_;
  shownDigit_ = 0;
  callback_ = std::move(callback);
  eng::Ref<CountDownAnimatorStandIn> self(this);
  if (ticks <= 0) {
    TimeHelper::AddCallback(0.1f, [self, generation] {
      if (CountDownAnimatorStandIn* s = self.get()) s->Tick(generation, 0);
    });
    return;
  }
  Tick(generation, ticks);
}

// Shows `digit` and comes back one second later with the next; digit 0 ends the countdown.
void CountDownAnimatorStandIn::Tick(int generation, int digit) {
  if (generation != generation_) return;
  shownDigit_ = digit;
  if (digit <= 0) {
    // Moved out and cleared before the call, so a callback that starts a new countdown does not
    // have its newly stored callback wiped here.
    auto cb = std::move(callback_);
    callback_ = nullptr;
    if (cb) cb();
    return;
  }
  shown_.push_back(digit);
  eng::Ref<CountDownAnimatorStandIn> self(this);
  TimeHelper::AddCallback(1.0f, [self, generation, digit] {
    if (CountDownAnimatorStandIn* s = self.get()) s->Tick(generation, digit - 1);
  });
}

}  // namespace game
