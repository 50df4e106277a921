#pragma once
// Tyre smoke, skidmarks and exhaust flames of one car. The controller sits on the car's effects
// object (instantiated from the car record's skid-and-smoke template under the car) and is bound
// by SetupScript: per wheel a smoke emitter (WheelSmokeProcessor) that feeds the ride's smoke
// effect of the wheel's surface, and a skidmark strip (Skidmarks, an object of its own outside the
// car); the exhaust flame template under each of the car's "exhaust_marker" transforms, played on
// every backfire.
//
// Frames: Update runs the smoke pass (at most maxSmokeEmitsPerSecond passes a second) and then the
// skidmark pass; the strips rewrite their meshes in their own LateUpdate. The smoke of every car is
// sized by the speed of the local player's car (RideManager.playerVehicleInst). Without a ride
// manager nothing is emitted or marked; the local player's car emits and marks nothing while its
// arcade drift mode is not fully on. Tests may drive a processor with WheelSmokeFrame samples.
//
// The size range per surface (sizeBySmokeType) is shared by every car: each set-up overwrites all
// four entries, so the car set up last decides for all; it joins the one services reset.
// Random draws come from VehicleRandom. Units: metres, seconds of game time, km/h. Main thread.
#include <map>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/render/particle_system.h"
#include "game/core/dependency_injector.h"
#include "game/physics/settings/surface_phys_parameters.h"
#include "game/ride/smoke_trail.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace game {

class BaseVehicle;
class RideManager;
class SettingsManager;
class Skidmarks;
class Wheel;
struct GDVehicleFactoryHooks;

/// What a wheel's smoke and marks read from the wheel in one pass.
struct WheelSmokeFrame {
  bool grounded = false;       ///< the wheel has a ground hit
  bool hasSurface = false;     ///< and a surface record
  SkidSmokeType surface = SkidSmokeType::ASPHALT;
  bool skidmarksEnabled = true;
  eng::Vector3 hitPoint;       ///< world
  eng::Vector3 right{1, 0, 0}, forward{0, 0, 1};  ///< the wheel's axes, world
  eng::Vector3 contactPosition, contactUp{0, 1, 0};  ///< the contact-point transform, world
  float smokeAmount = 0;       ///< tyre temperature above the smoke threshold, unbounded
  float skidmarksAmount = 0;   ///< skid intensity

  static WheelSmokeFrame Of(const Wheel& wheel);
};

/// One wheel's smoke: the effect instances per surface (made on first use), the trail memory and
/// the size range of the last emission.
class WheelSmokeProcessor {
 public:
  WheelSmokeProcessor(Wheel* wheel, RideManager* rideManager, const SmokeParametersHolder* parameters);

  /// Samples the wheel and emits (the player's speed from the ride manager, game time now).
  void CalcSkidSmoke();
  /// The same on a given sample at the player car's speed (km/h) and game time (s).
  void CalcSkidSmoke(const WheelSmokeFrame& frame, float playerSpeedKmH, float now);
  void UpdateSmokeParameters(const SmokeParametersHolder* parameters) { m_parameters = parameters; }
  void SetRideManager(RideManager* rideManager) { m_rideManager = rideManager; }

  /// The emitters of this wheel's instance of the surface's smoke effect; empty when the ride has
  /// no template for it.
  const std::vector<eng::ParticleSystem*>& GetSkidSmokeByType(SkidSmokeType type);

  eng::Vector2 runtimeParticleMinMaxSize;
  eng::Vector3 lastSmokePoint;
  float lastSmokeTime = 0;  ///< game time of the last emission, 0 = never
  /// The particles of the last emission (one entry per particle and emitter), for inspection.
  std::vector<eng::ParticleEmitParams> lastEmission;

 private:
  eng::Ref<Wheel> m_wheel;
  RideManager* m_rideManager;
  const SmokeParametersHolder* m_parameters;
  std::map<SkidSmokeType, std::vector<eng::Ref<eng::ParticleSystem>>> m_instances;
  std::vector<eng::ParticleSystem*> m_live;
};

class SkidSmokeController : public eng::Component {
 public:
  static constexpr const char* SKIDMARKS_TEMPLATE = "Prefabs/FX/Skidmarks";
  static constexpr const char* EXHAUST_MARKER_TAG = "exhaust_marker";

  // ---- tuning (set in the effects template) ----
  bool processFrontWheels = false;  ///< the front wheels smoke and mark too
  bool debugSkidding = false;       ///< marks whatever the skid intensity
  float minSkidmarksIntensity = 0;
  float skidWidth = 0.2f;           ///< m
  int maxSmokeEmitsPerSecond = 20;
  eng::Vector2 asphaltMinMaxSmokeSize{0.1f, 0.5f};  ///< m
  eng::Vector2 mudMinMaxSmokeSize{1, 2};
  eng::Vector2 grassMinMaxSmokeSize{1, 2};
  eng::Vector2 snowMinMaxSmokeSize{1, 2};
  SmokeParametersHolder smokeParameters;
  /// The exhaust flame effect (a template object with ExhaustFlame and its particle emitters).
  eng::Ref<eng::GameObject> exhaustTemplate;

  DI::Dependency<RideManager> m_rideManager;
  DI::Dependency<SettingsManager> m_settingsManager;
  template <class V>
  static void Fields(V& v) {
    v("m_rideManager", &SkidSmokeController::m_rideManager);
    v("m_settingsManager", &SkidSmokeController::m_settingsManager);
  }

  /// Shared size range (m) per surface; starts as ASPHALT 0.1..0.5, MUD and GRASS 1..2.
  static std::map<SkidSmokeType, eng::Vector2>& sizeBySmokeType();
  static void ResetSizes();

  SkidSmokeController() = default;
  /// A copy is an unbound controller with the template's tuning.
  SkidSmokeController(const SkidSmokeController& other);

  /// Binds the car: strips and smoke per wheel, flames under the exhaust markers, shared sizes.
  void SetupScript(BaseVehicle* vehicle);
  /// Replaces the managers the injector would give (tests), also for the wheels already bound.
  void SetManagers(RideManager* ride, SettingsManager* settings);
  void SetSmokeColor(const eng::Color& color) { smokeParameters.smokeColor = color; }
  void UpdateSmokeSizes();

  /// The smoke pass at game time `now` (rate-limited, setting and drift mode checked).
  void UpdateSmoke(float now);
  /// The skidmark pass.
  void UpdateSkidmarks();
  /// One wheel's marks on a sample.
  void CalcSkidmarks(const WheelSmokeFrame& frame, Skidmarks* strip);
  /// Plays every flame instance.
  void OnExhaustExplosion();

  BaseVehicle* ownerVehicle() const { return m_ownerVehicle.get(); }
  const std::vector<Wheel*>& frontWheels() const { return m_frontWheels; }
  const std::vector<Wheel*>& rearWheels() const { return m_rearWheels; }
  const std::vector<Wheel*>& allWheels() const { return m_allWheels; }
  Skidmarks* skidmarksOf(const Wheel* wheel) const;
  WheelSmokeProcessor* smokeOf(const Wheel* wheel);
  std::vector<eng::Transform*> exhaustMarkers() const;
  std::vector<eng::GameObject*> exhaustInstances() const;
  float smokeEmitLastTime() const { return m_smokeEmitLastTime; }
  /// Emission passes run so far.
  int smokePasses() const { return m_smokePasses; }

  void Update() override;
  void OnDestroy() override;

 private:
  RideManager* rideManager() const;
  SettingsManager* settingsManager() const;
  bool PlayerCarOutOfDriftMode() const;
  void Unsubscribe();

  eng::Ref<BaseVehicle> m_ownerVehicle;
  std::vector<Wheel*> m_frontWheels, m_rearWheels, m_allWheels;
  std::map<const Wheel*, eng::Ref<Skidmarks>> m_skidmarksByWheel;
  std::map<const Wheel*, std::unique_ptr<WheelSmokeProcessor>> m_wheelSmokes;
  std::vector<eng::Ref<eng::Transform>> m_exhaustMarkers;
  std::vector<eng::Ref<eng::GameObject>> m_exhaustInstances;
  float m_smokeEmitLastTime = 0;
  int m_smokePasses = 0;
  bool m_backfireSubscribed = false;
  bool m_overridden = false;
  RideManager* m_rideOverride = nullptr;
  SettingsManager* m_settingsOverride = nullptr;
};

/// Binds the effects template's SkidSmokeController (or a default one) through the factory's hook,
/// and gives the car's rims their speed stages (AddWheelRims).
void InstallSkidSmokeHook(GDVehicleFactoryHooks& hooks);

}  // namespace game
