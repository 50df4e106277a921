#pragma once
// Stand-in of the start countdown's animator until the ride screens are built. InitStartCountDown
// hides the digits; with 0 ticks or fewer the callback runs 0.1 s of real time later, otherwise
// the last `ticks` digits show one per real second (ticks, ticks - 1, ..., 1) and the callback runs
// one second after the last. Real time: the countdown runs on while the game is paused. A new
// InitStartCountDown drops the one running. Main thread only.
#include <functional>
#include <vector>

#include "engine/core/component.h"

namespace game {

class CountDownAnimatorStandIn : public eng::Component {
 public:
  void InitStartCountDown(int ticks, std::function<void()> callback);
  /// The digit shown now; 0 while hidden.
  int shownDigit() const { return shownDigit_; }
  /// Every digit shown, in order.
  const std::vector<int>& shownDigits() const { return shown_; }

 private:
  void Tick(int generation, int digit);
  int shownDigit_ = 0;
  int generation_ = 0;
  std::vector<int> shown_;
  std::function<void()> callback_;
};

}  // namespace game
