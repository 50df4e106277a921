#pragma once
// `MainVehicleScript`: the game-side companion of every car, added by GDVehicleFactory next to the
// physics vehicle. It holds the car's record, its participant payload and its network component;
// every frame, for the local car while riding, it tracks t on the track spline (a ±0.05 window
// search while t is 0.05 away from both ends and the last side distance is below 50 m, else the
// whole spline), the distance ridden and the respawn flag (more than 20 m from the spline, or any
// wheel off the ground for more than 5 s); it rolls the body part tagged "car_body_to_rotate" into
// drifts; every 0.2 s of game time while riding it samples the car into a simulated network state;
// it freezes the car before the start, releases it and puts it back on the track or its marker.
// Each state of the car's network component's window (sampled or received) moves the car's
// position simulator, whose updates drive drift scoring (onStateUpdated) and the zones
// (onStateUpdatedLate).
//
// At set-up it places the car's visuals from their templates (CarVisualTemplates; a template the
// world does not have is simply left out): the network-trouble icon 2 m over the car, hidden; the
// minimap marker under an opponent's car, in the opponent's colour; and on a car body the two
// front suspension visuals, bound to the front suspension points and wheels. It listens to the
// player's controls type (SettingsManager) until it is disabled: a car driven by the player's input
// always drifts without the steering assistant.
//
// The side distance's magnitude is used by the 50 m and 20 m tests, so both sides of the line count.
// Units: metres, seconds of game time (eng::Time), degrees. Main thread only.
#include <array>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/physics/collision.h"
#include "game/content/vehicle_meta.h"
#include "game/core/controls_type.h"
#include "game/online/battle/server_network_vehicle.h"
#include "game/online/protocol/battle_payloads.h"
#include "game/physics/input_data_holder.h"
#include "game/ride/scoring/car_position_simulator.h"
#include "game/ride/scoring/drift_points_controller.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class BaseVehicle;
class BezierSplineNM;
class CarSound;
class CustomizationController;
class VisualSuspension;
struct VehicleSettings;

class MainVehicleScript : public eng::Component, public IDriftScoredCar {
 public:
  static constexpr float MIN_DISTANCE_FROM_SPLINE_TO_SHOW_RESPAWN = 20.0f;  ///< m
  static constexpr float MIN_WHEEL_IN_AIR_TIME_TO_SHOW_RESPAWN = 5.0f;      ///< s
  static constexpr float WINDOW_SEARCH_MAX_DISTANCE = 50.0f;               ///< m
  static constexpr float SAMPLING_PERIOD = 0.2f;                           ///< s of game time
  static constexpr const char* BODY_TO_ROTATE_TAG = "car_body_to_rotate";
  /// Template of the icon shown over an opponent whose states stopped arriving.
  static constexpr const char* NET_INDICATOR_TEMPLATE = "Prefabs/Props/Wifi_icon";
  /// Template of an opponent's minimap marker (carries a MapMarker).
  static constexpr const char* MAP_MARKER_TEMPLATE = "Prefabs/MotoParts/common_MapMarker";
  /// Templates of the front suspension visuals of a car body (carry a VisualSuspension).
  static constexpr const char* RIGHT_SUSPENSION_VISUAL_TEMPLATE = "Prefabs/MotoParts/Suspension/RightSuspensionVisual";
  static constexpr const char* LEFT_SUSPENSION_VISUAL_TEMPLATE = "Prefabs/MotoParts/Suspension/LeftSuspensionVisual";
  /// The track respawn's ground probe: from this far above the spline's point down to as far below, m.
  static constexpr float RESPAWN_PROBE_HEIGHT = 5.0f;
  /// Height over the ground a respawned car starts at (the lift of a start-point respawn over a
  /// marker that stands 0.5 m over the road), m.
  static constexpr float RESPAWN_LIFT = 1.0f;
  /// Network-trouble icon height over the car, m.
  static constexpr float NET_INDICATOR_HEIGHT = 2.0f;

  /// Minimap marker colour of an opponent by player number (see OpponentColorIndex); all opaque
  /// white. Shared by every car; the one reset puts it back.
  static inline std::array<eng::Color, 11> opponentColors = [] {
    std::array<eng::Color, 11> c;
    c.fill(eng::Color::white);
    return c;
  }();
  /// The opponentColors index of a player number: the number for 0..10, 10 for a negative one, 0
  /// for 11 and above.
  static int OpponentColorIndex(int playerNum);

  /// Half width of the spline search window and the margin at the ends (t units).
  float dtDistanceToOptimize = 0.05f;
  float rotationSpeedCoef = 10.0f;
  float minDriftAngleToRotate = 15.0f;  ///< degrees
  float maxDriftAngleToRotate = 15.0f;  ///< degrees

  MainVehicleScript() = default;
  MainVehicleScript(const MainVehicleScript&) = delete;  // the car's own input record lives here

  eng::Event<const eng::Collision&> onCollisionEnter;

  /// The empty input record of a car not driven by the player's input (the car reads it).
  InputDataHolder* MakeOwnInputRecord();

  void SetupScript(BaseVehicle* car, ServerNetworkVehicle* network, const VehicleMeta& meta,
                   std::shared_ptr<ProtocolPayloads::PlayerInfoProxy> player, bool manualSampling);
  void SetBaseVehicle(BaseVehicle* car) { baseVehicle_ = car; }

  BaseVehicle* baseVehicle() const { return baseVehicle_.get(); }
  ServerNetworkVehicle* networkVehicle() const { return networkVehicle_.get(); }
  /// The car's probe body, moved to each state of the network component's window.
  CarPositionSimulator* carPositionSim() override { return &carPositionSim_; }
  /// The network component's tick, s; 0.2 before it is bound.
  float tickDuration() const override;
  eng::Vector3 vehicleVelocity() const override;
  eng::Vector3 vehicleLocalVelocity() const override;
  /// The car sound found among the car's children at set-up; none when the car has no sound.
  CarSound* carSound() const;
  bool hasCarSound() const { return carSound() != nullptr; }
  /// The car sound's mute (nothing without a sound).
  void Mute(bool mute, bool stopSources);
  const VehicleMeta& vehicleMeta() const { return meta_; }
  const std::shared_ptr<ProtocolPayloads::PlayerInfoProxy>& playerInfoProxy() const { return player_; }
  bool isYou() const { return player_ && player_->isYou; }
  bool manualServerNetworkUpdateCarState() const { return manualSampling_; }

  float currentPositionOnSpline() const override { return currentPositionOnSpline_; }
  float lastTimeDistanceFromSpline() const { return lastTimeDistanceFromSpline_; }
  float ridedDistance() const { return ridedDistance_; }
  bool needToShowRespawnButton() const { return needToShowRespawnButton_; }
  float wheelInAirTime() const { return wheelInAirTime_; }
  int enemyDriftPoints() const { return enemyDriftPoints_; }
  eng::Transform* bodyTransformToRotate() const { return bodyToRotate_.get(); }
  /// The network-trouble icon (inactive until an opponent's states stop); none without its template.
  eng::GameObject* netIndicatorInst() const { return netIndicator_.get(); }
  /// Network samples taken so far by the sampling routine.
  int samplesTaken() const { return samplesTaken_; }
  /// The front suspension visuals; none on a motorcycle or without their templates.
  VisualSuspension* carRightSuspensionVisual() const;
  VisualSuspension* carLeftSuspensionVisual() const;

  /// Displayed camber of the front (rear) wheels, degrees: stored and given to each of them.
  float visualCamberFront() const { return visualCamberFront_; }
  void SetVisualCamberFront(float degrees);
  float visualCamberRear() const { return visualCamberRear_; }
  void SetVisualCamberRear(float degrees);
  /// Places the car's suspension points from its body record again (nothing on a vehicle that is
  /// no car).
  void UpdateSuspTransformsFromSettings();
  /// Copies from another tuning record into the car's own: the steering assistant's angle limit,
  /// the centre-of-mass override and point, the rear differential's lock delay and lockability and
  /// the simple tyre model's four friction curves of the front and of the rear wheels; then applies
  /// the centre of mass again. A part the record does not carry is left as it is.
  void SetupBodySettings(const VehicleSettings& settings);

  /// The car's customisation component; none until it registers at its set-up, or once destroyed.
  /// (The customisation is built above the ride: its type is complete only where the caller uses it.)
  template <class Controller = CustomizationController>
  Controller* customizationController() const {
    return static_cast<Controller*>(customizationController_.get());
  }
  /// Remembers the car's customisation component (it calls this from its SetupScript).
  void SetCustomizationController(eng::Component* controller) { customizationController_ = controller; }
  void SetCustomizedDriftPointsCoef(float value) { customizedDriftPointsCoef_ = value; }
  float GetTotalDriftPointsCoef() const override { return meta_.driftPointsCoef + customizedDriftPointsCoef_; }
  void SetCurrentDriftPoints(int points) { enemyDriftPoints_ = points; }

  /// Holds the car in the plane (x, z frozen, heavy damping, both handbrakes forced).
  void FreezePlanePosition();
  /// Releases it; a car without user input stays frozen until the network moves it.
  void UnFreezePlanePosition();
  /// Released by UnFreezePlanePosition and not held again since.
  bool unfrozen() const { return unfrozen_; }
  /// Onto the spline at the current t, facing along it: onto the ground found within
  /// RESPAWN_PROBE_HEIGHT above or below the spline's point (else the point), RESPAWN_LIFT up.
  void RespawnOnTrack();
  /// Onto the participant's spawn marker, 0.5 m up.
  void RespawnOnStartPoint();

  /// Whether the next spline search uses the window around `t` (else the whole spline).
  static bool UseWindowSearch(float t, float lastDistance, float dt = 0.05f);
  /// The body roll target (degrees) for a drift angle; 0 below the minimum angle.
  static float BodyRollTarget(float driftAngleDeg, float zAxisRotationLimit, float minAngle, float maxAngle);

  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnCollisionEnter(const eng::Collision& collision) override;

 private:
  void UpdateNetIndicator();
  void UpdateSplinePosition();
  void UpdateRespawnFlag(float dt);
  void UpdateWheelInAirTime(float dt);
  void UpdateBodyRoll(float dt);
  void UpdateSampling();
  bool Riding() const;
  void OnInterpolationWindowShift(ServerNetworkVehicle::StateRef previous, ServerNetworkVehicle::StateRef next);
  void OnControlsTypeChanged(ControlsType type);
  void SetupNetIndicator();
  void SetupMapMarker();
  void SetupSuspensionVisuals();

  eng::Ref<BaseVehicle> baseVehicle_;
  eng::Ref<ServerNetworkVehicle> networkVehicle_;
  VehicleMeta meta_;
  std::shared_ptr<ProtocolPayloads::PlayerInfoProxy> player_;
  bool manualSampling_ = false;
  BezierSplineNM* trackSpline_ = nullptr;
  float currentPositionOnSpline_ = 0.0f;
  float lastTimeDistanceFromSpline_ = 0.0f;
  float ridedDistance_ = 0.0f;
  bool needToShowRespawnButton_ = false;
  float wheelInAirTime_ = 0.0f;
  eng::Vector3 lastFramePosition_;
  eng::Ref<eng::Transform> bodyToRotate_;
  eng::Ref<eng::GameObject> netIndicator_;
  eng::Ref<eng::Component> rightSuspensionVisual_, leftSuspensionVisual_;
  float visualCamberFront_ = 0.0f;
  float visualCamberRear_ = 0.0f;
  eng::Ref<eng::Component> customizationController_;
  float customizedDriftPointsCoef_ = 0.0f;
  int enemyDriftPoints_ = 0;
  float nextSampleTime_ = 0.0f;
  int samplesTaken_ = 0;
  std::unique_ptr<InputDataHolder> ownInput_;
  CarPositionSimulator carPositionSim_;
  eng::Ref<eng::Component> carSound_;
  bool unfrozen_ = false;
};

}  // namespace game
