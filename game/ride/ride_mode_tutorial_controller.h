#pragma once
// The tutorial ride (RideMode TUTORIAL): a single-player ride whose track events become tutorial
// events for the TutorialManager's script, with the tutorial's clipping zones as its drift zones.
//
// Events sent (TutorialManager::CheckAndProcessTutorialRideEvent):
//   RIDE_START               the ride state becomes riding (after the base's riding handler)
//   POINT_TRIGGER            the local car enters a TutorialPointHolder: a new table, "pointId"
//   ACTIVE_DRIFT_POINTS      while riding, on frames whose engine frame count is a multiple of 50,
//                            when the running drift holds more than 10 points: "driftPoints"
//   ACTIVE_MIN_SPEED         while riding, on frames whose count is a multiple of 51: "currentSpeed"
//                            (km/h) in the same reused table, which still holds the last
//                            "driftPoints" (possibly of an earlier drift)
//   RIDE_FINISHED(_BY_TIMEOUT)  the ride state becomes rideFinished, after the tutorial result
//                            ("tut_battle_res_req", sent without waiting for an answer) and the
//                            tutorial's completion
// On a frame that is a multiple of both (2550), the drift event comes first.
//
// Clipping zones: the template named by the script's tutorialClippingZonePrefabPath is instantiated
// at the origin once the track is loaded; its SpecialZoneBase zones get the ride's
// SpecialZonesChecker (scored by the base's zone handlers) and it is deactivated at once, so no
// wheel probe finds its colliders until ShowClippingZones (the script's SHOW_CLIPPING_ZONES action)
// activates it; it then stays visible for the rest of the ride. The ride-mode template's zones are
// not used. On tracks 0 and 8, while tutorial mode is active, the perfect line is placed too.
//
// While it lives the controller is the tutorial's ride (TutorialNeighbours::SetRide). The battle
// manager's local tick reaches the result through `currentLocalTick`.
// Main thread only.
#include <functional>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/progress/tutorial_neighbours.h"
#include "game/progress/tutorial_step.h"
#include "game/ride/ride_mode_base_controller.h"

namespace game {

class ServerBattleManager;
class ServerManager;
class TutorialManager;

class RideModeTutorialController final : public RideModeBaseController {
 public:
  static constexpr int kDriftPointsEventFrames = 50;
  static constexpr int kSpeedEventFrames = 51;
  /// A running drift must hold more than this for ACTIVE_DRIFT_POINTS.
  static constexpr float kMinDriftPointsToReport = 10.0f;

  DI::Dependency<TutorialManager> m_tutorialManager;
  DI::Dependency<ServerManager> serverManager;
  DI::Dependency<ServerBattleManager> serverBattleManager;
  template <class V>
  static void Fields(V& v) {
    eng::ReflectBase<RideModeBaseController>(v);
    v("m_tutorialManager", &RideModeTutorialController::m_tutorialManager);
    v("serverManager", &RideModeTutorialController::serverManager);
    v("serverBattleManager", &RideModeTutorialController::serverBattleManager);
  }

  /// The local battle tick the result reports (plus one): the battle manager's currentLocalTick
  /// by default (0 without one); tests may replace it.
  std::function<int()> currentLocalTick;

  RideModeTutorialController();
  ~RideModeTutorialController() override;

  /// The clipping-zone instance; null before it is loaded or when there is none.
  eng::GameObject* clippingZonesInstance() const { return clippingZonesInstance_.get(); }
  /// The table reused for the periodic events.
  const TutorialEventParameters& dpParameters() const { return dpParameters_; }
  /// Activates the clipping zones (nothing when there are none).
  void ShowClippingZones();

  void OnTrackIsLoadedInternal() override;
  void OnSetRidingState() override;
  void OnSetRideFinishedState() override;
  void UpdateState() override;
  void ClearAll() override;

 private:
  /// What the tutorial's actions reach of this ride.
  class TutorialRide final : public ITutorialRide {
   public:
    explicit TutorialRide(RideModeTutorialController& owner) : owner_(owner) {}
    bool ShowClippingZones() override;
    void ExitFromRaceToGarage() override;

   private:
    RideModeTutorialController& owner_;
  };

  eng::Routine LoadAndHideClippingZones();
  void OnUserEnterTutorialPoint(const std::string& pointId);
  void Send(ActivationConditionType event, const TutorialEventParameters* parameters);
  void SendTutorialBattleResult();
  eng::HandlerKey pointKey() const { return eng::HandlerKey::Of(4, this); }

  TutorialEventParameters dpParameters_;
  TutorialRide tutorialRide_{*this};
  eng::Ref<eng::GameObject> clippingZonesInstance_;
  std::shared_ptr<ScheduledRoutine> zonesRoutine_;
};

}  // namespace game
