#pragma once
// Shared set-up of the ride tests: preference stores, a fresh world with physics, the scheduler,
// the game's start-up templates and the director, a small dictionary, the garage stand-in, the
// shared ride scene and a small flat test track of the test's own under the built-in track name
// "track_port" (configurations "cfg_other" and "cfg_a", four spawn markers, three checkpoints). Rides are started the way the garage starts
// them: the selection in the director, then the ride state.
//
// Dictionary: car 1 ("drift_coupe"), car 2 (the same with the sound template "Test/RideCarSound"); tracks 1 (cfg_a, common duration, 3 laps), 2 (cfg_a, 90 s,
// 1 lap), 3 (configuration "cfg_missing"), 4 (cfg_a, 90 s, 2 laps, the ride-mode template
// "RideModes/DRIFT_KING"); common ride duration 20 s.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core_test_support.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/progress/gd_manager.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/scoring/drift_points_controller.h"
#include "game/ride/ride_manager.h"
#include "game/ride/stand_ins/ride_services_stand_in.h"
#include "tests/game/ride/ride_screens_log.h"

namespace game {
class BasePopupPanel;
class EarnedRewardPanel;
class RidePauseMenuPanel;
}

namespace game::test {

/// A scored car for the drift-zone tests: its position simulator is fed the states a test gives
/// it, so its wheel probes cast against the ride's colliders where the test puts the car; it rolls
/// straight on at 15 m/s near the start of the spline.
struct SampledScoredCar final : IDriftScoredCar {
  CarPositionSimulator sim;
  CarPositionSimulator* carPositionSim() override { return &sim; }
  float tickDuration() const override { return 0.2f; }
  float GetTotalDriftPointsCoef() const override { return 1; }
  float currentPositionOnSpline() const override { return 0.01f; }
  eng::Vector3 vehicleVelocity() const override { return {0, 0, 15}; }
  eng::Vector3 vehicleLocalVelocity() const override { return {0, 0, 15}; }
};

struct LogCapture {
  LogCapture();
  ~LogCapture();
  int Count(eng::LogType type, const std::string& message) const;
  bool Has(eng::LogType type, const std::string& message) const { return Count(type, message) > 0; }
  std::vector<eng::LogEntry> entries;
  int id = 0;
};

/// Records the five ride events as lines ("stateChanged riding", "userVehicleCreated",
/// "trackLoaded", "newLap 1", "finishReached"), subscribed with closures (onTrackLoaded's is
/// dropped with the first ride manager).
struct RideEventLog {
  RideEventLog();
  ~RideEventLog();
  std::vector<std::string> lines;
};

class RideTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  /// Steps frames of 1/60 s game and real time.
  void Step(int frames = 1);
  void StepSeconds(float seconds) { Step(static_cast<int>(seconds * 60.0f + 0.5f)); }
  /// Steps until `done` or `maxFrames`; true when done.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 1200);
  /// Logs in (stand-in connection) and waits for the garage; from then on the ride's screens are
  /// the game's seen through `screens()`.
  void ReachGarage();
  /// Selects and enters the ride; waits until the ride manager exists.
  void EnterRide(RideMode mode, int trackId, bool training = false);
  /// EnterRide, then waits until the state is riding.
  void StartRiding(RideMode mode, int trackId, bool training = false);
  bool InGarage() const;
  /// The local car enters every checkpoint trigger of the ride, the finish last (one lap).
  void PassLap();
  /// The local car enters the trigger of the checkpoint object of that name.
  void PassCheckPoint(const std::string& name);

  /// The shown mission briefing's continue button; fails the test when it is not shown.
  void CloseMissionBrief();
  /// The pause menu shown through the ride's screens.
  RidePauseMenuPanel* ShowPauseMenu();
  /// The message popup while it is shown, else null.
  BasePopupPanel* ShownMessage() const;
  /// Presses the shown message popup's first button; fails the test when none is shown.
  void PressMessageButton();
  /// The earned-reward popup while it is shown, else null.
  EarnedRewardPanel* ShownRewardPanel() const;

  RideManager* ride() const;
  /// Every call the ride made of its screens since the garage was reached.
  RideScreensLog& screens() { return screensLog; }
  int Count(const std::string& call) const;

  std::unique_ptr<eng::World> world;
  GDManager* gd = nullptr;
  RideScreensLog screensLog;
};

}  // namespace game::test
