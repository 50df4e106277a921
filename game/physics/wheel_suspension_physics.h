#pragma once
// The physics of one wheel: a ray-cast suspension (spring, preload, two-speed damper), the tyre
// contact frame, the tyre model call, the tyre carcass that passes the ground force to the wheel,
// the wheel's spin, its tread temperature and skidmark amount, and the forces the wheel puts on the
// vehicle body. The axles call UpdateState once per wheel in every fixed step.
//
// Units: m, s, kg, N, N·m; spin in rad/s (rpm where named so); camber in rad; steering angles in
// degrees; temperatures in °C.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/math/vector2.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/physics.h"
#include "game/physics/abs.h"
#include "game/physics/tyres/base_friction_model.h"

namespace eng {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng

namespace game {

class Car;
struct SuspensionSettings;
struct SurfacePhysParameters;
struct WheelSettings;

class WheelSuspensionPhysics {
 public:
  /// Creates "WheelTransform" under the suspension transform (at the default transform's pose) and
  /// "ContactPoint" under it, and the wheel's tyre model. The wheel starts fully compressed.
  WheelSuspensionPhysics(eng::Rigidbody* rigidbody, SuspensionSettings* suspensionSettings, WheelSettings* wheelSettings,
                         eng::Transform* suspensionTransform, eng::Transform* defaultWheelTransform);
  ~WheelSuspensionPhysics();
  WheelSuspensionPhysics(const WheelSuspensionPhysics&) = delete;
  WheelSuspensionPhysics& operator=(const WheelSuspensionPhysics&) = delete;

  /// The wheel's whole fixed step. motorTorque: this wheel's share of the drive torque (N·m);
  /// inducedWheelRpm: the speed the clutch pulls the wheels towards; isLockedToEngine: the spin is
  /// held to it; brakeTorque, handbrakeTorque: magnitudes, N·m.
  void UpdateState(float motorTorque, std::optional<float> inducedWheelRpm, bool isLockedToEngine, float brakeTorque,
                   float handbrakeTorque);

  /// The lateral force (N) the tyre would give if the body moved with the given velocity and
  /// angular velocity (world axes) and the wheel were steered relativeSteer degrees more; 0 in the air.
  float GetLatFrictionForConditions(const eng::Vector3& vehicleSpeed, const eng::Vector3& vehicleAngVelocity,
                                    float relativeSteer, bool zeroLongSlip);

  /// What a run of GetLatFrictionForConditions calls shares while nothing moves: the wheel frame's
  /// rotation, the lever arm from the centre of mass and the camber, read once. Probe then does
  /// exactly the arithmetic of one call without touching the transforms; End leaves the contact
  /// frame as that many calls would have left it.
  struct LatFrictionProbes {
    bool grounded = false;
    eng::Quaternion frame;         ///< the wheel transform's world rotation
    eng::Quaternion frameInverse;  ///< its inverse
    eng::Quaternion contactLocal;  ///< the contact point's local rotation as the calls leave it
    /// The contact frame's world rotation, its normalised up axis and the local rotation a call
    /// leaves behind, for one local rotation `from` (they depend on nothing else during a run).
    struct Frame {
      bool set = false;
      eng::Quaternion from;
      eng::Quaternion rotation;
      eng::Vector3 upAxis;
      eng::Quaternion next;
    };
    /// The last two of them: the rounding of each call's restore often swaps the local rotation
    /// between two neighbouring values, so both are kept. Single probes look their frame up here;
    /// a batch makes every probe's frame afresh (the same numbers) and leaves these as they were.
    Frame frames[2];
    int older = 0;  ///< the slot a new local rotation replaces
    /// The frame for the current local rotation, made (in the older slot) when neither is for it.
    const Frame& CurrentFrame();
    eng::Vector3 leverArm;         ///< wheel position − centre of mass, m (world)
    float camber = 0;              ///< rad
    /// The tyre inputs that stay the same through the run (load, camber, temperatures, wheel
    /// speed, surface) have been written; a call then writes only the velocities.
    bool inputsWritten = false;
  };
  /// A relative steer (degrees) with the sine and cosine of its turn, for probes of several wheels.
  struct SteerChange {
    /// No change (the same as SteerChange(0)).
    SteerChange() = default;
    explicit SteerChange(float degrees_) : degrees(degrees_), half(degrees_) {}
    float degrees = 0;
    eng::Quaternion::HalfAngle half;
  };
  /// Also holds the tyre model's view of the vehicle until End.
  LatFrictionProbes BeginLatFrictionProbes();
  float ProbeLatFriction(LatFrictionProbes& probes, const eng::Vector3& vehicleSpeed,
                         const eng::Vector3& vehicleAngVelocity, const SteerChange& relativeSteer, bool zeroLongSlip);
  float ProbeLatFriction(LatFrictionProbes& probes, const eng::Vector3& vehicleSpeed,
                         const eng::Vector3& vehicleAngVelocity, float relativeSteer, bool zeroLongSlip) {
    return ProbeLatFriction(probes, vehicleSpeed, vehicleAngVelocity, SteerChange(relativeSteer), zeroLongSlip);
  }
  /// `lateral.size()` probes of a run side by side: lateral[k] is what the k-th of that many
  /// ProbeLatFriction calls in this order gives, with angularVelocities[k] and steers[k] (each
  /// span holds one entry for all probes or one per probe); the run, the contact frame and the
  /// tyre inputs are left as those calls leave them.
  void ProbeLatFrictionBatch(LatFrictionProbes& probes, const eng::Vector3& vehicleSpeed,
                             std::span<const eng::Vector3> angularVelocities, std::span<const SteerChange> steers,
                             bool zeroLongSlip, std::span<float> lateral);
  /// ProbeLatFrictionBatch on the runs of two wheels with the same motion and steers (a pair of
  /// front wheels in the steer search), the steers given in degrees, one per probe: the same
  /// numbers, and each run, contact frame and tyre inputs left as a call on each wheel with the
  /// SteerChange of each steer leaves them. Each probe's contact frame is made from the local
  /// rotation the probe before left, a chain through the whole run; the two runs' chains are
  /// walked side by side with the making of the steers' turns, so that their latencies overlap.
  static void ProbeLatFrictionBatchPair(WheelSuspensionPhysics& first, LatFrictionProbes& firstProbes,
                                        std::span<float> firstLateral, WheelSuspensionPhysics& second,
                                        LatFrictionProbes& secondProbes, std::span<float> secondLateral,
                                        const eng::Vector3& vehicleSpeed,
                                        std::span<const eng::Vector3> angularVelocities,
                                        std::span<const float> relativeSteers, bool zeroLongSlip);
  void EndLatFrictionProbes(const LatFrictionProbes& probes);

  // Pieces of the step ---------------------------------------------------------------------
  /// The torque the body receives from the wheel: the smaller of the applied torque and the
  /// ground's reaction, nothing while both push the same way.
  static float CalculatePropulsiveTorque(float torque, float frictionTorque);
  eng::Vector3 CalculateDeflectionForce() const;
  /// −asin of the ground normal's x in the wheel's axes, rad (needs a ground hit).
  float CalculateCamberAngle() const;
  /// Fills the wheel's one input record from the load (N) and the contact-point velocity in the
  /// contact frame (x right, y up, z forward).
  BaseFrictionModel::Inputs& CalculatePacejkaInputs(float F_z, const eng::Vector3& v, bool zeroLongSlip);
  /// The same with the camber angle (rad) already known.
  BaseFrictionModel::Inputs& CalculatePacejkaInputs(float F_z, const eng::Vector3& v, bool zeroLongSlip, float camber);
  /// The contact velocities of the tyre inputs (v: the contact point's velocity in its frame, m/s).
  void WritePacejkaVelocities(BaseFrictionModel::Inputs& in, const eng::Vector3& v, bool zeroLongSlip) const;
  /// mass × radius² × 0.5, kg·m².
  static float CalculateWheelMomentOfInertia(float mass, float radius) { return mass * radius * radius * 0.5f; }
  /// spring × (compression + preload), N.
  float CalculateBodySpringForce(float compression) const;
  /// Per axis sign(force) × (1 − 1 / (|force / stiffness| + 1)).
  static eng::Vector2 CalculateTireDeformation(const eng::Vector2& force, const eng::Vector2& stiffness);
  static float CalculateTireDeformation(float force, float stiffness);

  // Outputs ----------------------------------------------------------------------------------
  float rpm() const;
  eng::Vector3 position() const;
  bool isInAir() const { return !hitInfo.has_value(); }
  const eng::Vector2& currentFriction() const { return m_frictionForceOnWheel; }
  const BaseFrictionModel::Inputs& lastPacejkaInputs() const { return m_cachedPacejkaInputs; }
  const BaseFrictionModel::Result& lastPacejkaResults() const { return m_cachedPacejkaResults; }
  float angularVelocity() const { return m_angularVelocity; }  ///< rad/s
  float compression() const { return m_wheelPositionOnSuspension; }  ///< m
  /// Spring and damper force of the last step, N (negative when the damper outweighs the spring).
  float suspensionForce() const { return m_suspensionForce; }
  const eng::Vector3& worldWheelSpeed() const { return m_worldWheelSpeed; }
  SuspensionSettings* suspensionSettings() const { return m_suspensionSettings; }
  void SetSuspensionSettings(SuspensionSettings* s) { m_suspensionSettings = s; }
  WheelSettings* wheelSettings() const { return m_wheelSettings; }
  eng::Transform* wheelTransform() const { return m_wheelTransform; }
  eng::Transform* suspensionTransform() const { return m_suspensionTransform; }
  eng::Transform* contactPoint() const { return m_contactPoint; }

  // Readable and settable state --------------------------------------------------------------
  float lastExternalTorque = 0;      ///< torque of friction, rolling resistance and brakes in the last step, N·m
  float lastWheelPosOnSuspension = 0;  ///< compression as last stored for the anti-roll bar, m
  float momentOfInertia = 0;         ///< kg·m²
  std::optional<eng::RaycastHit> hitInfo;        ///< ground hit of this step; empty in the air
  const SurfacePhysParameters* hitSurfaceParams = nullptr;  ///< surface of the last ground hit; kept in the air
  float m_roll = 0;                  ///< rotation angle for the visuals, 0..2π
  float temperature = 0;             ///< tread temperature, °C
  float skidmarksAmount = 0;         ///< 0..1
  std::unique_ptr<BaseFrictionModel> frictionModel;
  eng::Vector2 currentSlip;          ///< x slip ratio, y slip-angle tangent
  std::string lastError;             ///< error text of the last model result
  std::optional<float> forcedRpm;    ///< imposed spin after each step's simulation, rpm

  /// Development aid: dump the contact frame of the lateral force probe as marker objects.
  static bool DEBUGneedToDump() { return m_DEBUGneedToDump; }
  static void SetDEBUGneedToDump(bool dump);

 private:
  /// A pass of a batch (at most 32 probes): each probe's frame rotation, steer and contact-point
  /// velocity, four probes to a lane group.
  struct BatchPass;
  /// Whether a batch of `count` probes on the run goes side by side (else one call per probe).
  bool BatchesSideBySide(const LatFrictionProbes& probes, std::size_t count) const;
  /// The rest of the `n` probes of `pass` once their frames are made: the turns, the contact-point
  /// velocities in the turned frames and the tyre model's block into `lateral` (the pass's share);
  /// `last` gets the last probe's velocity.
  void ProbeLatFrictionPass(LatFrictionProbes& probes, const BatchPass& pass, int n, bool zeroLongSlip,
                            float* lateral, eng::Vector3& last);
  void ProbeGround();
  float CalculateDamperForce();
  void UpdateTire(float motorTorque, std::optional<float> inducedWheelRad, bool isLockedToEngine, float brakeTorque,
                  float F_z);
  void UpdateFrictionForceOnWheel(const eng::Vector2& force);
  void ApplyAmortizedForce(eng::Vector3 force, const eng::Vector3& point);
  void UpdateTemperatureAndSkidmarks(const BaseFrictionModel::Inputs* inputs, const BaseFrictionModel::Result* result);
  void DEBUGDumpContactPoint(const std::string& name);

  eng::Transform* m_wheelTransform = nullptr;
  eng::Transform* m_suspensionTransform = nullptr;
  ABS m_abs;
  eng::Rigidbody* m_rigidbody = nullptr;
  SuspensionSettings* m_suspensionSettings = nullptr;
  WheelSettings* m_wheelSettings = nullptr;
  eng::Transform* m_defaultWheelTransform = nullptr;
  Car* m_carOwner = nullptr;
  eng::Vector2 m_frictionForceOnWheel;
  eng::Vector2 m_accumulatedFrictionForce;
  eng::Vector2 m_tireDeformation;
  eng::Vector3 m_worldWheelSpeed;
  float m_wheelPositionOnSuspension = 0;
  float m_suspensionForce = 0;
  eng::Transform* m_contactPoint = nullptr;
  float m_angularVelocity = 0;
  eng::Vector3 m_lastWheelWorldPosition;
  BaseFrictionModel::Inputs m_cachedPacejkaInputs;
  BaseFrictionModel::Result m_cachedPacejkaResults;

  static bool m_DEBUGneedToDump;
  static std::vector<eng::Ref<eng::GameObject>> debugGO;
  static int i;
};

}  // namespace game
