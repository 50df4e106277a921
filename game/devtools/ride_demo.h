#pragma once
// A ride started from the command line, for headless runs: once the garage is up the selection is
// written to the director and the ride state entered; the own car gets the full-throttle test
// driver when asked; when the ride is finished the result's leave button is pressed a few real
// seconds later (unless the player is to leave it: leaveAfterSeconds below 0), and once the garage
// is up again the run quits (unless quitInGarage is false). Each step is logged with the
// prefix "Ride demo: ". Lives on a kept object; main thread only.
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "game/content/ride_mode.h"
#include "game/ride/ride_manager.h"

namespace game {

class BaseState;

struct RideDemoSettings {
  RideMode mode = RideMode::TIME_ATTACK;
  int trackId = 1;
  /// Dictionary car id; none keeps the stored selection.
  std::optional<int> carId;
  /// Adds AITestScript to the own car.
  bool testDriver = true;
  /// Real seconds between the finish and pressing the result's leave button; below 0 the player
  /// leaves the result himself.
  float leaveAfterSeconds = 2.0f;
  /// Quits the run once the garage is up again.
  bool quitInGarage = true;
  /// Real seconds between two progress lines while riding.
  float reportEverySeconds = 30.0f;
};

class RideDemo : public eng::Component {
 public:
  RideDemoSettings settings;
  /// Creates the demo's kept object "RideDemo" in the current world.
  static RideDemo* Spawn(const RideDemoSettings& settings);
  /// The ride could not be started or ended before its finish (the run then quits).
  bool failed() const { return failed_; }
  bool done() const { return phase_ == Phase::Done; }

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  enum class Phase { WaitGarage, Riding, Leaving, BackInGarage, Done };
  void OnEnterState(BaseState* state);
  void OnUserVehicleCreated(BaseVehicle* car);
  void OnStateChanged(RideManager::RideState state);
  bool GarageIsUp() const;
  /// Every reportEverySeconds of real time while riding: the time left, the car's place, heading,
  /// speed and gear.
  void ReportProgress();
  void Fail(const std::string& why);

  Phase phase_ = Phase::WaitGarage;
  float startRealTime_ = 0;
  float leaveAt_ = -1;
  float nextReport_ = 0;
  bool failed_ = false;
  bool finished_ = false;
};

}  // namespace game
