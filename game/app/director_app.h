#pragma once
// The app's state machine as the game director drives it (IDirectorApp): the current state read
// from States (the ride and garage states and any state derived from them), changes and restarts
// through States, and the bundle check through the scene's AssetBundlesLoader. The ride manager
// is not part of the app: whoever links the ride sets the two ride hooks (leaving a ride for the
// garage, whether a ride is riding); without them a ride is left by changing to the garage and
// never counts as riding. The start scene makes this the director's app. Main thread only.
#include <functional>
#include <string>

#include "game/progress/director_neighbours.h"

namespace game {

class AppDirectorStates final : public IDirectorApp {
 public:
  /// Leaves the ride for the garage through its ride manager; false when there is none.
  std::function<bool()> exitRideToGarage;
  /// A ride manager exists and is in its riding state.
  std::function<bool()> isRiding;

  StateKind currentState() const override;
  std::string currentStateTypeName() const override;
  void ChangeToRide() override;
  void RestartRide() override;
  void ChangeToGarage() override;
  void RestartGarage() override;
  bool TryExitRideToGarage() override;
  bool IsRiding() const override;

  /// The one of the run (its hooks are dropped by the one services reset).
  static AppDirectorStates& instance();
};

}  // namespace game
