#pragma once
// The ride's drift scorer: one plain object per ride, owned by the ride manager.
//
// Contract: main thread only. Scoring runs on the local car's sampled states, not per frame or per
// physics step: every `onStateUpdated` of the local car's position simulator advances the state
// machine NONE -> PREDRIFT -> DRIFT by the car's network tick (`tickDuration`, seconds), whatever
// the source of the sample. Combo steps follow game time (`gameTime`, seconds). Per frame,
// `UpdateState` keeps a map of the track spline cut into 1000 segments: a segment left this lap
// scores nothing until the next lap, and six backward segment changes in a row while rolling
// forward are driving the wrong way. In free roam segments are not tracked.
//
// Points are single-precision floats; the totals take each drift's points truncated toward zero.
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "engine/core/event.h"
#include "engine/math/vector3.h"
#include "game/core/dependency_injector.h"
#include "game/ride/scoring/drift_points_params.h"

namespace game {

class BaseVehicle;
class CarPositionSimulator;
class GDManager;
class RideManager;

/// What drift scoring reads of the local car; the ride's car component provides it.
class IDriftScoredCar {
 public:
  virtual ~IDriftScoredCar() = default;
  virtual CarPositionSimulator* carPositionSim() = 0;
  /// The car's network component's tick, s (0.2 in single-player rides).
  virtual float tickDuration() const = 0;
  /// The vehicle record's drift points coefficient plus the customisation's.
  virtual float GetTotalDriftPointsCoef() const = 0;
  /// t in 0..1 along the track spline.
  virtual float currentPositionOnSpline() const = 0;
  /// The physical car's world velocity, m/s.
  virtual eng::Vector3 vehicleVelocity() const = 0;
  /// The physical car's velocity in its own axes, m/s (z forward).
  virtual eng::Vector3 vehicleLocalVelocity() const = 0;
};

class DriftPointsController {
 public:
  enum class DriftState { NONE = 0, PREDRIFT = 1, DRIFT = 2 };

  /// One drift.
  struct DriftPointsHolder {
    float DP = 0;
    float mult = 1;
    float driftDurationSeconds = 0;
    float driftDurationMeters = 0;
    void Clear() { *this = DriftPointsHolder(); }
  };

  static constexpr int SPLINE_SEGMENTS_COUNT = 1000;

  bool lastFrameWasDrifting = false;
  float currentDriftStateTime = 0;  ///< s
  float driftEndTime = 0;           ///< s
  DriftState currentDriftState = DriftState::NONE;
  DriftPointsHolder activeDP;
  std::list<DriftPointsHolder> allDrifts;
  /// (PREDRIFT, none) a pre-drift starts; (DRIFT, none) the drift starts; (NONE, none) a pre-drift
  /// is dropped; (NONE, record) a drift ended.
  eng::Event<DriftState, const DriftPointsHolder*> onDriftStateChanged;
  float driftPointsMultIncrementLastTime = 0;  ///< game time of the last combo step, s; never reset

  int totalRideDP = 0;
  float totalRideDriftTime = 0;  ///< s
  int totalDriftZonesHitCounter = 0;
  float maxComboMult = 0;

  float currentSplinePos = 0;
  float lastSplinePos = -1;
  std::vector<int> splineSegments;
  int wrongWayDetector = 0;
  int minWrongWayDetector = 5;
  bool isDriftOnSegmentEnabled = false;

  DI::Dependency<RideManager> m_rideManager;
  DI::Dependency<GDManager> m_gdManager;
  template <class V>
  static void Fields(V& v) {
    v("m_rideManager", &DriftPointsController::m_rideManager);
    v("m_gdManager", &DriftPointsController::m_gdManager);
  }

  /// Finds the scored car of a newly created local car (set by the ride's car component).
  static inline std::function<IDriftScoredCar*(BaseVehicle*)> scoredCarOf;
  /// Game seconds now; the engine's game time unless replaced.
  std::function<float()> gameTime;

  explicit DriftPointsController(DriftPointsParamsHolder params = DriftPointsParamsHolder::RideSceneDefaults());
  ~DriftPointsController();
  DriftPointsController(const DriftPointsController&) = delete;
  DriftPointsController& operator=(const DriftPointsController&) = delete;

  const DriftPointsParamsHolder& driftPointsParamsHolder() const { return params_; }
  bool isDrifting() const { return isDrifting_; }

  /// Binds the local car: a fresh segment map, scoring on its simulator's states. Null unbinds.
  void BindLocalCar(IDriftScoredCar* car);
  IDriftScoredCar* localCar() const { return car_; }
  CarPositionSimulator* carPositionSim() const;

  /// The scoring step on one sampled state of the local car.
  void OnCarStateUpdated();
  /// Once per frame: the segment map and the wrong-way counter.
  void UpdateState();
  /// Ends the running drift at once, in any state.
  void FinishCurrentDrift();
  void IncreaseDriftComboMultiplayer(float value);

  bool wrongWay() const;
  int GetMaxComboMultForGUI() const { return static_cast<int>(maxComboMult) == 1 ? 0 : static_cast<int>(maxComboMult); }
  static int GetSegmentNum(float t) { return static_cast<int>(t * static_cast<float>(SPLINE_SEGMENTS_COUNT)); }
  bool GetIsDriftEnabledBySegmentState(int segment) const;

  void ClearAll();

 private:
  void OnUserVehicleCreated(BaseVehicle* vehicle);
  void OnNewLapStarted(int lap);
  void DriftingUpdate(float dt);
  void UnbindSimulator();
  bool rideIsRiding() const;
  bool isFreeRoam() const;

  DriftPointsParamsHolder params_;
  IDriftScoredCar* car_ = nullptr;
  CarPositionSimulator* boundSim_ = nullptr;
  std::weak_ptr<void> boundSimLife_;
  bool isDrifting_ = false;
};

}  // namespace game
