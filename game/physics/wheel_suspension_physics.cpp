#include "game/physics/wheel_suspension_physics.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/math/quaternion.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/car.h"
#include "game/physics/extensions.h"
#include "game/physics/lanes.h"
#include "game/physics/settings/global_overall_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/utils.h"

namespace game {

namespace {

/// v.normalized(), in line: the probes compute one per call.
eng::Vector3 Normalized(const eng::Vector3& v) {
  // Vectors too short to have a usable direction give zero, which avoids dividing by almost
  // nothing.
  const float magnitude = eng::Mathf::Sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  return magnitude > 1e-5f ? v / magnitude : eng::Vector3::zero;
}

}  // namespace

bool WheelSuspensionPhysics::m_DEBUGneedToDump = false;
std::vector<eng::Ref<eng::GameObject>> WheelSuspensionPhysics::debugGO;
int WheelSuspensionPhysics::i = 0;

void WheelSuspensionPhysics::SetDEBUGneedToDump(bool dump) {
  m_DEBUGneedToDump = dump;
  // Restarting the index makes a new dump reuse the existing markers from the first one on.
  if (dump) i = 0;
}

// Members are initialised in declaration order, so m_abs receives *this before the rigidbody and
// settings pointers are set. Its constructor must not read them through that reference.
WheelSuspensionPhysics::WheelSuspensionPhysics(eng::Rigidbody* rigidbody, SuspensionSettings* suspensionSettings,
                                               WheelSettings* wheelSettings, eng::Transform* suspensionTransform,
                                               eng::Transform* defaultWheelTransform)
    : m_suspensionTransform(suspensionTransform),
      m_abs(*wheelSettings, *this),
      m_rigidbody(rigidbody),
      m_suspensionSettings(suspensionSettings),
      m_wheelSettings(wheelSettings),
      m_defaultWheelTransform(defaultWheelTransform) {
  m_carOwner = rigidbody ? rigidbody->gameObject()->GetComponent<Car>() : nullptr;
  m_wheelTransform = Utils::CreateTransform("WheelTransform", suspensionTransform, defaultWheelTransform->position(),
                                     defaultWheelTransform->rotation());
  m_contactPoint = Utils::CreateTransform("ContactPoint", m_wheelTransform);
  frictionModel = BaseFrictionModel::CreateInstance(wheelSettings->frictionModel, *wheelSettings, rigidbody);
  // Inertia of a uniform disc: 20 kg at radius 0.3 m gives 20 * 0.3 * 0.15 = 0.9.
  momentOfInertia = wheelSettings->mass * wheelSettings->radius * (wheelSettings->radius * 0.5f);
  temperature = GlobalOverallSettings()->AmbientTemperature;
  // Compression runs from 0, fully extended, to range, fully compressed.
  m_wheelPositionOnSuspension = lastWheelPosOnSuspension = suspensionSettings->range;
  // Gives the damper a real starting position for its first position difference.
  m_lastWheelWorldPosition = m_wheelTransform->position();
}

WheelSuspensionPhysics::~WheelSuspensionPhysics() = default;

float WheelSuspensionPhysics::rpm() const { return Utils::RadPerSecToRpm(m_angularVelocity); }

eng::Vector3 WheelSuspensionPhysics::position() const { return m_wheelTransform->position(); }

// Preload acts as extra compression, so the spring pushes even when fully extended. With spring
// 20000, compression 0.1 and preload 0.02 the force is 2400 N.
float WheelSuspensionPhysics::CalculateBodySpringForce(float compression) const {
  return m_suspensionSettings->spring * (compression + m_suspensionSettings->preload);
}

void WheelSuspensionPhysics::UpdateState(float motorTorque, std::optional<float> inducedWheelRpm, bool isLockedToEngine,
                                         float brakeTorque, float handbrakeTorque) {
  // Must come first: the wheel position, spring force, load and tyre step below depend on the
  // compression, hit and contact frame it sets.
  ProbeGround();
  std::optional<float> inducedRad;
  if (inducedWheelRpm) inducedRad = Utils::RpmToRadPerSec(*inducedWheelRpm);

  const SuspensionSettings& s = *m_suspensionSettings;
  // The default transform marks the fully compressed position and the wheel hangs below it. With
  // range 0.3 and compression 0.1 it sits 0.2 m down. This has to precede the velocity and damper
  // calculations, which read the new position.
  m_wheelTransform->SetPosition(m_defaultWheelTransform->position() +
                                m_defaultWheelTransform->up() * (m_wheelPositionOnSuspension - s.range));
  m_worldWheelSpeed = m_rigidbody->GetPointVelocity(m_wheelTransform->position());

  const float suspensionForce = CalculateBodySpringForce(m_wheelPositionOnSuspension) + CalculateDamperForce();
  m_suspensionForce = suspensionForce;
  lastWheelPosOnSuspension = m_wheelPositionOnSuspension;

  // ABS limits the brake torque alone; the handbrake torque is added afterwards at full strength,
  // so it can still lock the wheel.
  const float brake = m_abs.LimitBrakeTorque(brakeTorque, m_rigidbody->velocity());
  const eng::Vector3 suspensionUp = m_suspensionTransform->up();
  // The suspension pushes along its own axis, and the tyre is loaded by the share along the
  // contact normal: 4000 N at 60 degrees between the two gives 2000 N.
  const float load = suspensionForce * eng::Vector3::Dot(m_contactPoint->up(), suspensionUp);
  UpdateTire(motorTorque, inducedRad, isLockedToEngine, brake + handbrakeTorque, load);

  // The body is held up only while there is ground to push against. In the air the spring and
  // damper force is still computed and stored, but not applied.
  if (hitInfo) {
    const eng::Vector3 n = hitInfo->normal;
    m_rigidbody->AddForceAtPosition(n * (suspensionForce * eng::Vector3::Dot(n, suspensionUp)),
                                    m_suspensionTransform->position());
  }
}

// Casts from the fully compressed wheel centre down to the lowest point the tyre can reach, range
// + radius. A miss leaves the compression and the surface parameters at their last values.
void WheelSuspensionPhysics::ProbeGround() {
  const SuspensionSettings& s = *m_suspensionSettings;
  const WheelSettings& w = *m_wheelSettings;
  std::optional<eng::RaycastHit> hit =
      eng::Physics::Raycast(m_defaultWheelTransform->position(), -m_defaultWheelTransform->up(), s.range + w.radius,
                            GlobalOverallSettings()->layerMaskToWheelCollide(), eng::QueryTriggerInteraction::Ignore,
                            eng::RaycastDetail::NoTextureCoordinates);  // nothing reads a wheel hit's texture coordinates
  if (hit) {
    // Distance minus radius is how far the wheel centre has dropped. With range 0.2, radius 0.3
    // and a hit at 0.4, the drop is 0.1 and the compression 0.1. A hit closer than the radius
    // clamps to full compression, exactly range.
    m_wheelPositionOnSuspension = s.range - eng::Mathf::Clamp(hit->distance - w.radius, 0.0f, s.range);
    hitInfo = hit;
    const eng::Vector3 n = hit->normal;
    m_contactPoint->SetPosition(hit->point);
    // The cross product of the axle and the normal gives a forward direction that lies in the
    // ground plane, so z is the rolling direction, x is sideways and y is the normal.
    m_contactPoint->SetRotation(eng::Quaternion::LookRotation(eng::Vector3::Cross(m_wheelTransform->right(), n), n));
    hitSurfaceParams = GlobalOverallSettings()->GetPhysParamsForTag(hit->tag());
  } else {
    hitInfo.reset();
    m_contactPoint->SetLocalPosition(eng::Vector3::zero);
    m_contactPoint->SetLocalRotation(eng::Quaternion::identity);
  }
}

// Wheel velocity is the position change since the previous call, and the call overwrites the
// stored position. It must therefore run once per step, after the wheel has been moved; a second
// call in the same step would see a wheel at rest.
float WheelSuspensionPhysics::CalculateDamperForce() {
  const SuspensionSettings& s = *m_suspensionSettings;
  const eng::Vector3 wheelPosition = m_wheelTransform->position();
  const eng::Vector3 wheelVelocity = (wheelPosition - m_lastWheelWorldPosition) / eng::Time::fixedDeltaTime();
  m_lastWheelWorldPosition = wheelPosition;
  const eng::Vector3 relative = m_rigidbody->GetPointVelocity(m_suspensionTransform->position()) - wheelVelocity;
  // Positive while the attachment point rises relative to the wheel (the suspension extends). That
  // direction takes the coefficients named for compression and a compressing suspension the ones
  // named for relaxation; the tuning texts are written for this.
  const float x = m_suspensionTransform->InverseTransformDirection(relative).y;
  float c;
  if (std::fabs(x) > s.damperThresholdSpeed) c = x > 0 ? s.damperFastCompression : s.damperFastRelaxation;
  else c = x > 0 ? s.damperCompression : s.damperRelaxation;
  // The force opposes the motion: a body rising at 0.2 m/s with a coefficient of 3000 gives -600
  // N, which reduces the spring's push.
  return -x * c;
}

// Runs the tyre model at the current spin, then integrates friction, motor, rolling and brake
// torques into a new spin, and finally passes the drive force to the body. Slip therefore reflects
// the spin before this step's torques.
void WheelSuspensionPhysics::UpdateTire(float motorTorque, std::optional<float> inducedWheelRad, bool isLockedToEngine,
                                        float brakeTorque, float F_z) {
  const WheelSettings& w = *m_wheelSettings;
  const float dt = eng::Time::fixedDeltaTime();
  const eng::Vector3 v = m_contactPoint->InverseTransformDirection(m_worldWheelSpeed);
  // Set before the model runs so that slip is computed from the engine's speed. While locked,
  // friction and motor torque are left out of the integration below.
  if (isLockedToEngine && inducedWheelRad) m_angularVelocity = *inducedWheelRad;

  // With the drift layer on, this method adds no force to the body, yet spin, slip, friction and
  // temperature are still updated. A rigidbody without a Car counts as off.
  const bool driftLayerOn = m_carOwner && m_carOwner->driftCheatEnabledParam() >= 1;
  float frictionTorque = 0;
  float rollingResistance = 0;  // M_y
  const BaseFrictionModel::Inputs* inputs = nullptr;
  const BaseFrictionModel::Result* result = nullptr;
  if (hitInfo) {
    inputs = &CalculatePacejkaInputs(F_z, v, false);
    m_cachedPacejkaResults = frictionModel->Calculate(*inputs);
    result = &m_cachedPacejkaResults;
    currentSlip = result->slip;
    rollingResistance = result->M_y;
    UpdateFrictionForceOnWheel(result->F);
    // The sideways force acts at the wheel's centre, unlike the drive force, which acts at the
    // contact point. The height of this point sets the roll moment on the body.
    if (!driftLayerOn)
      ApplyAmortizedForce(m_contactPoint->right() * m_frictionForceOnWheel.y, m_wheelTransform->position());
    lastError = result->error;
    // Ground force that pushes the wheel forward slows its spin: 1000 N at radius 0.3 gives -300
    // N·m.
    frictionTorque = -m_frictionForceOnWheel.x * w.radius;
  } else {
    // Clears the carcass state in the air, so that a landing does not release force stored before
    // take-off.
    m_frictionForceOnWheel = eng::Vector2(0, 0);
    m_accumulatedFrictionForce = eng::Vector2(0, 0);
    m_tireDeformation = eng::Vector2(0, 0);
  }
  // Has to follow the friction update, because heating uses the force just computed. Both pointers
  // are null in the air.
  UpdateTemperatureAndSkidmarks(inputs, result);

  const float k = dt / momentOfInertia;
  float omega = m_angularVelocity;
  if (!isLockedToEngine) {
    // v.z / radius is the spin of free rolling, at which longitudinal slip is zero: 12 m/s at
    // radius 0.3 is 40 rad/s. The motor line passes the induced speed in the same place, which may
    // be empty.
    omega = Extensions::Add(omega, frictionTorque * k, v.z / w.radius);
    omega = Extensions::Add(omega, motorTorque * k, inducedWheelRad);
  }
  // Brake torque takes the sign opposite to the spin, while rolling resistance keeps the sign the
  // model gave it. At 40 rad/s, a brake of 500 and a rolling torque of -10 give -510. A wheel at
  // exactly zero spin gets neither.
  const float resistance = omega == 0 ? 0.0f : rollingResistance - (omega >= 0 ? brakeTorque : -brakeTorque);
  omega = Extensions::Add(omega, resistance * k, 0.0f);
  m_angularVelocity = omega;
  // The factor is 2π / 60, so 600 rpm becomes about 62.8 rad/s. Overriding after the integration
  // makes the imposed speed win over the torques, and the next step's slip is computed from it.
  if (forcedRpm) m_angularVelocity = *forcedRpm * 0.10471976f;
  lastExternalTorque = frictionTorque + resistance;
  // Wrapping keeps the angle small, so precision does not fade as the wheel keeps turning: 6.2
  // plus 40 rad/s over 0.02 s is 7.0, stored as about 0.717.
  m_roll = eng::Mathf::Clamp(eng::Mathf::Repeat(m_roll + m_angularVelocity * dt, 6.2831855f), 0.0f, 6.2831855f);

  const float driveTorque = CalculatePropulsiveTorque(motorTorque + resistance, frictionTorque);
  if (driftLayerOn) return;
  ApplyAmortizedForce(CalculateDeflectionForce(), m_contactPoint->position());
  ApplyAmortizedForce(m_contactPoint->forward() * (driveTorque / w.radius), m_contactPoint->position());
}

// Zero counts as positive in the sign test. Torque 300 against friction -200 returns 200, as the
// ground can give no more; torque 150 against -200 returns 150. Torque 50 with friction 200
// returns 0, since both push the same way.
float WheelSuspensionPhysics::CalculatePropulsiveTorque(float torque, float frictionTorque) {
  auto s = [](float x) { return x >= 0 ? 1 : -1; };
  if (s(torque) == s(frictionTorque)) return 0;
  if (s(torque + frictionTorque) == s(torque)) return -frictionTorque;
  return torque;
}

eng::Vector3 WheelSuspensionPhysics::CalculateDeflectionForce() const {
  if (!hitInfo) return eng::Vector3::zero;
  const WheelSettings& w = *m_wheelSettings;
  const float e = (hitInfo->distance - m_wheelPositionOnSuspension) / w.radius;
  if (e > 1) return eng::Vector3::zero;
  const eng::Vector3 n = hitInfo->normal;
  // The spring share is capped at tirePartAtRadius; the damper share opposes the wheel's speed
  // along the normal and has no cap.
  return n * (w.tireSpring * eng::Mathf::Clamp(1 - e, 0.0f, w.tirePartAtRadius) -
              w.tireDamper * eng::Vector3::Dot(n, m_worldWheelSpeed));
}

// Models a springy carcass that delays the ground force. Each axis collects incoming force, passes
// on a part that grows with the deformation, and carries the rest into the next step. Under a
// constant force the part passed on approaches that force. With almost no stiffness configured the
// force goes straight through.
void WheelSuspensionPhysics::UpdateFrictionForceOnWheel(const eng::Vector2& force) {
  const WheelSettings& w = *m_wheelSettings;
  if (w.inplaneTireStiffness.sqrMagnitude() < 1e-10f) {
    m_frictionForceOnWheel = force;
    return;
  }
  // A NaN would stay in the accumulators for good, so the step is skipped and the previous force
  // and deformation remain.
  if (Extensions::IsNaN(force)) return;
  for (int axis = 0; axis < 2; ++axis) {
    const float k = w.inplaneTireStiffness[axis];
    const float d = w.inplaneTireDamping[axis];
    float& acc = m_accumulatedFrictionForce[axis];
    float& deformation = m_tireDeformation[axis];
    acc += force[axis];
    const float prev = deformation;
    // With stiffness 1000 and a first force of 1000, deformation is 1 - 1/2 = 0.5, so 500 passes
    // and 500 stays. The same force again makes 1500, deformation 0.6, 900 passed and 600 kept.
    deformation = (acc >= 0 ? 1.0f : -1.0f) * (1 - 1 / (std::fabs(acc / k) + 1));
    const float transferred = acc * std::fabs(deformation);
    // The damping term follows the change in deformation, so it disappears once the carcass has
    // settled.
    m_frictionForceOnWheel[axis] = d * (deformation - prev) + transferred;
    acc -= transferred;
  }
}

// Reduces a force by the share that points along the suspension's up axis, since the suspension
// can give way in that direction. The whole vector is scaled, not just that component: 500 N with
// 300 N along the axis is multiplied by 0.4 and becomes 200 N in the same direction.
void WheelSuspensionPhysics::ApplyAmortizedForce(eng::Vector3 force, const eng::Vector3& point) {
  const float a = eng::Vector3::Dot(force, m_suspensionTransform->up());
  const float range = m_suspensionSettings->range;
  // At an end stop the suspension cannot give way, so a force pressing further into the stop
  // passes whole. The exact comparisons work because ProbeGround's clamp yields exactly 0 or range
  // at the ends.
  const bool passWhole = (m_wheelPositionOnSuspension == 0 && a < 0) || (a > 0 && m_wheelPositionOnSuspension == range);
  if (!passWhole) {
    const float magnitude = force.magnitude();
    force = force * (magnitude == 0 ? 1.0f : 1 - a / magnitude);
  }
  m_rigidbody->AddForceAtPosition(force, point);
}

void WheelSuspensionPhysics::UpdateTemperatureAndSkidmarks(const BaseFrictionModel::Inputs* inputs,
                                                           const BaseFrictionModel::Result* result) {
  const OverallSettings& o = *GlobalOverallSettings();
  const WheelSettings& w = *m_wheelSettings;
  // In the air skidmarksAmount keeps its last value. On the ground, slip speed 6 between limits of
  // 2 and 10 gives 0.5.
  if (inputs)
    skidmarksAmount =
        eng::Mathf::Clamp01((inputs->V_s.magnitude() - o.SkidmarksMinSpeed) / (o.SkidmarksMaxSpeed - o.SkidmarksMinSpeed));
  const float groundForce = result ? m_frictionForceOnWheel.magnitude() : 0.0f;
  // No time step enters here, so the heating and cooling rates are per fixed step and depend on
  // its length. The temperature settles where both balance: 3000 N with heating 0.01 and cooling
  // 0.5 ends 60 degrees above ambient.
  temperature += (groundForce * w.threadHeatingSpeed - w.threadCoolingSpeed * (temperature - o.AmbientTemperature)) /
                 w.threadHeatCapacity;
}

float WheelSuspensionPhysics::CalculateCamberAngle() const {
  const eng::Vector3 n = m_wheelTransform->InverseTransformDirection(hitInfo->normal);
  // The clamp keeps rounding just beyond 1 from turning the arcsine into NaN.
  return -std::asin(eng::Mathf::Clamp(n.x, -1.0f, 1.0f));
}

BaseFrictionModel::Inputs& WheelSuspensionPhysics::CalculatePacejkaInputs(float F_z, const eng::Vector3& v,
                                                                          bool zeroLongSlip) {
  return CalculatePacejkaInputs(F_z, v, zeroLongSlip, CalculateCamberAngle());
}

void WheelSuspensionPhysics::WritePacejkaVelocities(BaseFrictionModel::Inputs& in, const eng::Vector3& v,
                                                    bool zeroLongSlip) const {
  in.V_c = eng::Vector2(v.z, v.x);
  in.V_s = eng::Vector2(zeroLongSlip ? 0.0f : v.z - m_angularVelocity * m_wheelSettings->radius, v.x);
}

BaseFrictionModel::Inputs& WheelSuspensionPhysics::CalculatePacejkaInputs(float F_z, const eng::Vector3& v,
                                                                          bool zeroLongSlip, float camber) {
  const OverallSettings& o = *GlobalOverallSettings();
  BaseFrictionModel::Inputs& in = m_cachedPacejkaInputs;
  in.F_z = F_z;
  WritePacejkaVelocities(in, v, zeroLongSlip);
  in.gamma = camber;
  in.baseTemperature = o.AmbientTemperature;
  in.wheelAngVel = m_angularVelocity;
  in.wheelTemperature = temperature;
  if (hitSurfaceParams) {
    in.Lambda_mu = hitSurfaceParams->Lambda_mu;
    in.Lambda_muV = hitSurfaceParams->Lambda_muV;
    in.Lambda_My = hitSurfaceParams->Lambda_My;
  } else {
    in.Lambda_mu = eng::Vector2(1, 1);
    in.Lambda_muV = 0;
    in.Lambda_My = 1;
  }
  return in;
}

eng::Vector2 WheelSuspensionPhysics::CalculateTireDeformation(const eng::Vector2& force, const eng::Vector2& stiffness) {
  return eng::Vector2(CalculateTireDeformation(force.x, stiffness.x), CalculateTireDeformation(force.y, stiffness.y));
}

float WheelSuspensionPhysics::CalculateTireDeformation(float force, float stiffness) {
  // The result keeps the sign of the force and its size approaches 1 without a hard limit: a force
  // equal to the stiffness gives 0.5, three times the stiffness gives 0.75.
  return (force >= 0 ? 1.0f : -1.0f) * (1 - 1 / (std::fabs(force / stiffness) + 1));
}

// Turns the contact frame, evaluates the tyre model there and turns it back. Load, spin and tread
// temperature are those the last step left. The result stays local, so the cached step result,
// current slip and carcass state are not disturbed.
float WheelSuspensionPhysics::GetLatFrictionForConditions(const eng::Vector3& vehicleSpeed,
                                                          const eng::Vector3& vehicleAngVelocity, float relativeSteer,
                                                          bool zeroLongSlip) {
  if (!hitInfo) return 0;
  const eng::Quaternion rotation = m_contactPoint->rotation();
  if (m_DEBUGneedToDump && i == 0) DEBUGDumpContactPoint("LatFrictionBASE");
  // Velocity of the wheel's position on a rigid body: linear velocity plus angular velocity
  // crossed with the lever arm from the centre of mass.
  const eng::Vector3 p = vehicleSpeed + eng::Vector3::Cross(vehicleAngVelocity, m_wheelTransform->position() -
                                                                                    m_rigidbody->worldCenterOfMass());
  // The turn is about the frame's world up axis, applied on the right (in the frame's own axes):
  // on level ground that is a turn about the ground normal.
  const eng::Vector3 up = m_contactPoint->up();
  m_contactPoint->SetRotation(rotation * eng::Quaternion::AngleAxis(relativeSteer, up));
  const eng::Vector3 v = m_contactPoint->InverseTransformDirection(p);
  BaseFrictionModel::Inputs& inputs = CalculatePacejkaInputs(m_cachedPacejkaInputs.F_z, v, zeroLongSlip);
  const BaseFrictionModel::Result result = frictionModel->Calculate(inputs);
  if (m_DEBUGneedToDump)
    DEBUGDumpContactPoint(std::to_string(int(std::lround(relativeSteer))) + "withFr" +
                          std::to_string(int(std::lround(result.F.y))) + " LWS " + v.ToString(4));
  // Restores the frame, because the tyre step and later queries measure velocities and directions
  // in it.
  m_contactPoint->SetRotation(rotation);
  return result.F.y;
}

// Until EndLatFrictionProbes is called, the body, wheel and contact frame must not move, as the
// values read here are not refreshed. An airborne wheel returns with grounded false and holds no
// vehicle state, so End has nothing to release.
WheelSuspensionPhysics::LatFrictionProbes WheelSuspensionPhysics::BeginLatFrictionProbes() {
  LatFrictionProbes probes;
  if (!hitInfo) return probes;
  probes.grounded = true;
  frictionModel->HoldVehicleState();
  probes.frame = m_wheelTransform->rotation();  // the contact point's parent
  probes.frameInverse = eng::Quaternion::Inverse(probes.frame);
  probes.contactLocal = m_contactPoint->localRotation();
  probes.leverArm = m_wheelTransform->position() - m_rigidbody->worldCenterOfMass();
  probes.camber = CalculateCamberAngle();
  return probes;
}

float WheelSuspensionPhysics::ProbeLatFriction(LatFrictionProbes& probes, const eng::Vector3& vehicleSpeed,
                                               const eng::Vector3& vehicleAngVelocity, const SteerChange& relativeSteer,
                                               bool zeroLongSlip) {
  if (!probes.grounded) return 0;
  if (m_DEBUGneedToDump) {  // the dump reads the turned frame from the transform itself
    m_contactPoint->SetLocalRotation(probes.contactLocal);
    const float f =
        GetLatFrictionForConditions(vehicleSpeed, vehicleAngVelocity, relativeSteer.degrees, zeroLongSlip);
    probes.contactLocal = m_contactPoint->localRotation();
    probes.inputsWritten = false;
    return f;
  }
  // GetLatFrictionForConditions step by step, with the transform reads and writes done in place.
  const LatFrictionProbes::Frame* frame = &probes.CurrentFrame();
  const eng::Quaternion& rotation = frame->rotation;
  const eng::Vector3 p = vehicleSpeed + eng::Vector3::Cross(vehicleAngVelocity, probes.leverArm);
  const eng::Quaternion turn = eng::Quaternion::AngleAxisNormalized(relativeSteer.half, frame->upAxis);
  const eng::Quaternion turnedLocal = probes.frameInverse * (rotation * turn);
  const eng::Vector3 v = eng::Quaternion::Inverse(probes.frame * turnedLocal) * p;
  BaseFrictionModel::Inputs* inputs = &m_cachedPacejkaInputs;
  if (probes.inputsWritten) {
    WritePacejkaVelocities(*inputs, v, zeroLongSlip);  // all that changes from call to call
  } else {
    inputs = &CalculatePacejkaInputs(m_cachedPacejkaInputs.F_z, v, zeroLongSlip, probes.camber);
    probes.inputsWritten = true;
  }
  const float lateral = frictionModel->CalculateLateral(*inputs);
  probes.contactLocal = frame->next;
  return lateral;
}

namespace {

/// Probes a batch pass holds (a multiple of kLanes).
constexpr int kBatchBlock = 32;

/// A quaternion per lane, and the Quaternion operations written out as eng::Quaternion has them.
struct LaneQuaternion {
  Lanes x, y, z, w;
};

LaneQuaternion Splat(const eng::Quaternion& q) {
  return {Lanes{q.x, q.x, q.x, q.x}, Lanes{q.y, q.y, q.y, q.y}, Lanes{q.z, q.z, q.z, q.z},
          Lanes{q.w, q.w, q.w, q.w}};
}

inline LaneQuaternion Product(const LaneQuaternion& lhs, const LaneQuaternion& rhs) {
  return {lhs.w * rhs.x + lhs.x * rhs.w + lhs.y * rhs.z - lhs.z * rhs.y,
          lhs.w * rhs.y + lhs.y * rhs.w + lhs.z * rhs.x - lhs.x * rhs.z,
          lhs.w * rhs.z + lhs.z * rhs.w + lhs.x * rhs.y - lhs.y * rhs.x,
          lhs.w * rhs.w - lhs.x * rhs.x - lhs.y * rhs.y - lhs.z * rhs.z};
}

/// q * v, as operator*(Quaternion, Vector3) computes it.
inline void Rotate(const LaneQuaternion& q, Lanes vx, Lanes vy, Lanes vz, Lanes& ox, Lanes& oy, Lanes& oz) {
  const Lanes x2 = q.x * 2.0f;
  const Lanes y2 = q.y * 2.0f;
  const Lanes z2 = q.z * 2.0f;
  const Lanes xx = q.x * x2;
  const Lanes yy = q.y * y2;
  const Lanes zz = q.z * z2;
  const Lanes xy = q.x * y2;
  const Lanes xz = q.x * z2;
  const Lanes yz = q.y * z2;
  const Lanes wx = q.w * x2;
  const Lanes wy = q.w * y2;
  const Lanes wz = q.w * z2;
  ox = (1.0f - (yy + zz)) * vx + (xy - wz) * vy + (xz + wy) * vz;
  oy = (xy + wz) * vx + (1.0f - (xx + zz)) * vy + (yz - wx) * vz;
  oz = (xz - wy) * vx + (yz + wx) * vy + (1.0f - (xx + yy)) * vz;
}

/// Quaternion::Inverse(q) * v, as operator*(Quaternion, Vector3) computes it.
inline void InverseRotate(const LaneQuaternion& q, Lanes vx, Lanes vy, Lanes vz, Lanes& ox, Lanes& oy, Lanes& oz) {
  Rotate(LaneQuaternion{-q.x, -q.y, -q.z, q.w}, vx, vy, vz, ox, oy, oz);
}

/// Four quaternions held as lanes (x, y, z, w) each, as one quaternion per lane.
inline LaneQuaternion Transpose(Lanes q0, Lanes q1, Lanes q2, Lanes q3) {
  const Lanes xy01 = __builtin_shufflevector(q0, q1, 0, 4, 1, 5);
  const Lanes xy23 = __builtin_shufflevector(q2, q3, 0, 4, 1, 5);
  const Lanes zw01 = __builtin_shufflevector(q0, q1, 2, 6, 3, 7);
  const Lanes zw23 = __builtin_shufflevector(q2, q3, 2, 6, 3, 7);
  return {__builtin_shufflevector(xy01, xy23, 0, 1, 4, 5), __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7),
          __builtin_shufflevector(zw01, zw23, 0, 1, 4, 5), __builtin_shufflevector(zw01, zw23, 2, 3, 6, 7)};
}

/// The left side of products l * r for a fixed l, in the lanes ProductSideBySide pairs it with r's.
struct LeftFactor {
  Lanes w, xyzx, yzxy, zxyz;
  explicit LeftFactor(const eng::Quaternion& l)
      : w{l.w, l.w, l.w, l.w}, xyzx{l.x, l.y, l.z, l.x}, yzxy{l.y, l.z, l.x, l.y}, zxyz{l.z, l.x, l.y, l.z} {}
};

/// l * r with the quaternions as lanes (x, y, z, w): each lane forms its component's products in
/// operator*'s order and sums them in the same order; w subtracts its second and third products
/// where x, y and z add them (adding the product times -1, which is the subtraction to the bit,
/// NaNs included), and all subtract the fourth.
inline Lanes ProductSideBySide(const LeftFactor& l, Lanes r) {
  const Lanes p0 = l.w * r;
  const Lanes p1 = l.xyzx * __builtin_shufflevector(r, r, 3, 3, 3, 0);
  const Lanes p2 = l.yzxy * __builtin_shufflevector(r, r, 2, 0, 1, 1);
  const Lanes p3 = l.zxyz * __builtin_shufflevector(r, r, 1, 2, 0, 2);
  const Lanes sign{1.0f, 1.0f, 1.0f, -1.0f};
  return p0 + p1 * sign + p2 * sign - p3;
}

static_assert(sizeof(eng::Quaternion) == sizeof(Lanes) && std::is_trivially_copyable_v<eng::Quaternion>);

inline Lanes Load(const eng::Quaternion& q) {
  Lanes v;
  std::memcpy(&v, static_cast<const void*>(&q), sizeof v);
  return v;
}

/// Copied whole: written lane by lane, a quaternion read back as one 16-byte load before the
/// stores could reach it stalls (the next probe's frame starts from it).
inline eng::Quaternion Store(Lanes v) {
  eng::Quaternion q;
  std::memcpy(static_cast<void*>(&q), &v, sizeof q);
  return q;
}

inline eng::Quaternion ProductSideBySide(const eng::Quaternion& l, const eng::Quaternion& r) {
  return Store(ProductSideBySide(LeftFactor(l), Load(r)));
}

/// A run's walk through the contact frames in registers: each probe's frame rotation (frame times
/// the local rotation) and the local rotation its restore leaves (frame inverse times that), as
/// LatFrictionProbes::CurrentFrame makes them. The two products are each probe's whole dependency
/// on the one before, so the walk keeps them apart from the rest of a probe's arithmetic.
class FrameWalk {
 public:
  explicit FrameWalk(const WheelSuspensionPhysics::LatFrictionProbes& probes)
      : frame_(probes.frame), frameInverse_(probes.frameInverse), local_(Load(probes.contactLocal)) {}
  /// The next probe's frame rotation (x, y, z, w); moves the local rotation on.
  Lanes Next() {
    const Lanes rotation = ProductSideBySide(frame_, local_);
    local_ = ProductSideBySide(frameInverse_, rotation);
    return rotation;
  }
  eng::Quaternion local() const { return Store(local_); }

 private:
  LeftFactor frame_, frameInverse_;
  Lanes local_;
};

}  // namespace

const WheelSuspensionPhysics::LatFrictionProbes::Frame& WheelSuspensionPhysics::LatFrictionProbes::CurrentFrame() {
  const auto matches = [&](const Frame& f) {
    return f.set && std::memcmp(&f.from, &contactLocal, sizeof contactLocal) == 0;
  };
  if (matches(frames[0])) return frames[0];
  if (matches(frames[1])) return frames[1];
  Frame& f = frames[older];
  older ^= 1;
  f.set = true;
  f.from = contactLocal;
  // Made on most probes (the restore's rounding seldom settles), so the products run side by side.
  f.rotation = ProductSideBySide(frame, contactLocal);
  f.upAxis = Normalized(f.rotation * eng::Vector3::up);
  f.next = ProductSideBySide(frameInverse, f.rotation);  // the restore: the world rotation set back
  return f;
}


namespace {

constexpr int kBatchGroups = kBatchBlock / kLanes;

/// A batch's probes as the calls take them: one angular velocity and steer for all or one each.
struct BatchProbes {
  const eng::Vector3& vehicleSpeed;
  std::span<const eng::Vector3> angularVelocities;
  std::span<const WheelSuspensionPhysics::SteerChange> steers;
  std::size_t count;

  const eng::Vector3& angularVelocity(std::size_t k) const {
    return angularVelocities[angularVelocities.size() == 1 ? 0 : k];
  }
  const WheelSuspensionPhysics::SteerChange& steer(std::size_t k) const { return steers[steers.size() == 1 ? 0 : k]; }
  /// Probe k's contact-point velocity for a wheel at `leverArm` from the centre of mass, m/s (world).
  eng::Vector3 PointVelocity(std::size_t k, const eng::Vector3& leverArm) const {
    return vehicleSpeed + eng::Vector3::Cross(angularVelocity(k), leverArm);
  }
  /// The probes of the pass from `first`.
  int PassSize(std::size_t first) const { return int(std::min<std::size_t>(kBatchBlock, count - first)); }
  /// n probes rounded up to whole lane groups.
  static int Filled(int n) { return (n + kLanes - 1) / kLanes * kLanes; }
};

}  // namespace

struct WheelSuspensionPhysics::BatchPass {
  Lanes rotations[kBatchBlock];                ///< the frames' world rotations, lanes x, y, z, w
  Lanes sin[kBatchGroups], cos[kBatchGroups];  ///< the steers' half-angle sines and cosines
  Lanes px[kBatchGroups], py[kBatchGroups], pz[kBatchGroups];  ///< contact-point velocities, m/s (world)

  /// Probe i of the pass: its frame rotation, steer and contact-point velocity (m/s, world).
  void Fill(int i, Lanes rotation, const SteerChange& steer, const eng::Vector3& p) {
    const int g = i / kLanes, l = i % kLanes;
    rotations[i] = rotation;
    sin[g][l] = steer.half.sin;
    cos[g][l] = steer.half.cos;
    px[g][l] = p.x;
    py[g][l] = p.y;
    pz[g][l] = p.z;
  }
};

bool WheelSuspensionPhysics::BatchesSideBySide(const LatFrictionProbes& probes, std::size_t count) const {
  return probes.grounded && !m_DEBUGneedToDump && count > 0;
}

// Per pass, the frames of its probes first, walked in call order (the run's local rotation moves
// on after each); then per four probes side by side the frame's up axis, the turn about it, the
// contact-point velocity in the turned frame and the tyre model's block. A frame depends on its
// local rotation alone, so it is made for every probe rather than looked up among the last two.
void WheelSuspensionPhysics::ProbeLatFrictionPass(LatFrictionProbes& probes, const BatchPass& pass, int n,
                                                  bool zeroLongSlip, float* lateral, eng::Vector3& last) {
  const LaneQuaternion frame = Splat(probes.frame), frameInverse = Splat(probes.frameInverse);
  const Lanes zeros{0.0f, 0.0f, 0.0f, 0.0f}, ones{1.0f, 1.0f, 1.0f, 1.0f};
  // Written a lane group at a time, in one store each (the lanes past the end are not read).
  alignas(16) float V_cx[kBatchBlock], V_cy[kBatchBlock], V_sx[kBatchBlock], V_sy[kBatchBlock];
  BaseFrictionModel::Inputs& inputs = m_cachedPacejkaInputs;
  const float spin = m_angularVelocity * m_wheelSettings->radius;
  const Lanes spinSpeed{spin, spin, spin, spin};
  const int groups = BatchProbes::Filled(n) / kLanes;
  // Two sweeps, the turns and then the rotations, each short enough that the processor works on
  // several groups at once (each group is a long chain of dependent steps).
  LaneQuaternion rotations[kBatchGroups], turns[kBatchGroups];
  for (int g = 0; g < groups; ++g) {
    const Lanes* r = &pass.rotations[g * kLanes];
    const LaneQuaternion rotation = Transpose(r[0], r[1], r[2], r[3]);
    // The frame's up axis, normalised as Normalized does (zero when shorter than 1e-5), and
    // AngleAxisNormalized about it (no turn about a zero axis).
    Lanes ux, uy, uz;
    Rotate(rotation, zeros, ones, zeros, ux, uy, uz);
    const Lanes magnitude = LaneSqrt(ux * ux + uy * uy + uz * uz);
    const auto longEnough = magnitude > 1e-5f;
    ux = longEnough ? ux / magnitude : zeros;
    uy = longEnough ? uy / magnitude : zeros;
    uz = longEnough ? uz / magnitude : zeros;
    const auto noAxis = ux == 0.0f && uy == 0.0f && uz == 0.0f;
    const Lanes sin = pass.sin[g];
    rotations[g] = rotation;
    turns[g] = {noAxis ? zeros : ux * sin, noAxis ? zeros : uy * sin, noAxis ? zeros : uz * sin,
                noAxis ? ones : pass.cos[g]};
  }
  Lanes vx, vy, vz;
  for (int g = 0; g < groups; ++g) {
    const LaneQuaternion turnedLocal = Product(frameInverse, Product(rotations[g], turns[g]));
    InverseRotate(Product(frame, turnedLocal), pass.px[g], pass.py[g], pass.pz[g], vx, vy, vz);
    // WritePacejkaVelocities per probe (past the end the last probe again, not read).
    const Lanes sx = zeroLongSlip ? zeros : vz - spinSpeed;
    std::memcpy(&V_cx[g * kLanes], &vz, sizeof vz);
    std::memcpy(&V_cy[g * kLanes], &vx, sizeof vx);
    std::memcpy(&V_sx[g * kLanes], &sx, sizeof sx);
    std::memcpy(&V_sy[g * kLanes], &vx, sizeof vx);
  }
  const int l = (n - 1) % kLanes;  // the last probe, in the last group
  last = eng::Vector3(vx[l], vy[l], vz[l]);
  if (!probes.inputsWritten) {  // the first call writes the whole record; the rest stay for the run
    CalculatePacejkaInputs(inputs.F_z, eng::Vector3(V_cy[0], 0, V_cx[0]), zeroLongSlip, probes.camber);
    probes.inputsWritten = true;
  }
  const BaseFrictionModel::LateralBatch batch{n, V_cx, V_cy, V_sx, V_sy, lateral};
  frictionModel->CalculateLateralBatch(inputs, batch);
}

void WheelSuspensionPhysics::ProbeLatFrictionBatch(LatFrictionProbes& probes, const eng::Vector3& vehicleSpeed,
                                                   std::span<const eng::Vector3> angularVelocities,
                                                   std::span<const SteerChange> steers, bool zeroLongSlip,
                                                   std::span<float> lateral) {
  const BatchProbes batch{vehicleSpeed, angularVelocities, steers, lateral.size()};
  if (!BatchesSideBySide(probes, batch.count)) {
    for (std::size_t k = 0; k < batch.count; ++k)
      lateral[k] = ProbeLatFriction(probes, vehicleSpeed, batch.angularVelocity(k), batch.steer(k), zeroLongSlip);
    return;
  }
  const eng::Vector3 sharedP = batch.PointVelocity(0, probes.leverArm);
  const eng::Vector3* shared = angularVelocities.size() == 1 ? &sharedP : nullptr;
  FrameWalk walk(probes);
  BatchPass pass;
  eng::Vector3 last;
  for (std::size_t first = 0; first < batch.count; first += kBatchBlock) {
    const int n = batch.PassSize(first);
    for (int i = 0; i < BatchProbes::Filled(n); ++i) {  // past the end the last probe again
      const std::size_t k = first + std::size_t(std::min(i, n - 1));
      pass.Fill(i, i < n ? walk.Next() : pass.rotations[n - 1], batch.steer(k),
                shared ? *shared : batch.PointVelocity(k, probes.leverArm));
    }
    ProbeLatFrictionPass(probes, pass, n, zeroLongSlip, &lateral[first], last);
  }
  probes.contactLocal = walk.local();
  WritePacejkaVelocities(m_cachedPacejkaInputs, last, zeroLongSlip);
}

void WheelSuspensionPhysics::ProbeLatFrictionBatchPair(WheelSuspensionPhysics& first, LatFrictionProbes& firstProbes,
                                                       std::span<float> firstLateral, WheelSuspensionPhysics& second,
                                                       LatFrictionProbes& secondProbes, std::span<float> secondLateral,
                                                       const eng::Vector3& vehicleSpeed,
                                                       std::span<const eng::Vector3> angularVelocities,
                                                       std::span<const float> relativeSteers, bool zeroLongSlip) {
  const std::size_t count = firstLateral.size();
  if (secondLateral.size() != count || relativeSteers.size() != count || !first.BatchesSideBySide(firstProbes, count) ||
      !second.BatchesSideBySide(secondProbes, count)) {
    const std::vector<SteerChange> steers(relativeSteers.begin(), relativeSteers.end());
    first.ProbeLatFrictionBatch(firstProbes, vehicleSpeed, angularVelocities, steers, zeroLongSlip, firstLateral);
    second.ProbeLatFrictionBatch(secondProbes, vehicleSpeed, angularVelocities, steers, zeroLongSlip, secondLateral);
    return;
  }
  // The runs share nothing that either changes but their tyre records' curve corrections, which
  // give the same record whichever run makes them first, so their passes may alternate. Each
  // probe's turn is made in the walk, whose latency its sine and cosine fill.
  const BatchProbes batch{vehicleSpeed, angularVelocities, {}, count};
  const bool oneMotion = angularVelocities.size() == 1;
  const eng::Vector3 firstShared = batch.PointVelocity(0, firstProbes.leverArm);
  const eng::Vector3 secondShared = batch.PointVelocity(0, secondProbes.leverArm);
  FrameWalk firstWalk(firstProbes), secondWalk(secondProbes);
  BatchPass firstPass, secondPass;
  eng::Vector3 firstLast, secondLast;
  for (std::size_t from = 0; from < count; from += kBatchBlock) {
    const int n = batch.PassSize(from);
    SteerChange steer;
    for (int i = 0; i < BatchProbes::Filled(n); ++i) {  // past the end the last probe again
      const std::size_t k = from + std::size_t(std::min(i, n - 1));
      if (i < n) steer = SteerChange(relativeSteers[k]);
      firstPass.Fill(i, i < n ? firstWalk.Next() : firstPass.rotations[n - 1], steer,
                     oneMotion ? firstShared : batch.PointVelocity(k, firstProbes.leverArm));
      secondPass.Fill(i, i < n ? secondWalk.Next() : secondPass.rotations[n - 1], steer,
                      oneMotion ? secondShared : batch.PointVelocity(k, secondProbes.leverArm));
    }
    first.ProbeLatFrictionPass(firstProbes, firstPass, n, zeroLongSlip, &firstLateral[from], firstLast);
    second.ProbeLatFrictionPass(secondProbes, secondPass, n, zeroLongSlip, &secondLateral[from], secondLast);
  }
  firstProbes.contactLocal = firstWalk.local();
  secondProbes.contactLocal = secondWalk.local();
  first.WritePacejkaVelocities(first.m_cachedPacejkaInputs, firstLast, zeroLongSlip);
  second.WritePacejkaVelocities(second.m_cachedPacejkaInputs, secondLast, zeroLongSlip);
}

// Writes the frame to the transform once for the whole run and ends the hold begun in
// BeginLatFrictionProbes. Each grounded Begin needs one End.
void WheelSuspensionPhysics::EndLatFrictionProbes(const LatFrictionProbes& probes) {
  if (!probes.grounded) return;
  m_contactPoint->SetLocalRotation(probes.contactLocal);
  frictionModel->ReleaseVehicleState();
}

void WheelSuspensionPhysics::DEBUGDumpContactPoint(const std::string& name) {
  // The index and list are shared by all wheels. The index advances by one per dump and the list
  // does not shrink, so one new entry is enough to reach it.
  if (i >= int(debugGO.size())) debugGO.push_back(eng::GameObject::Create("unusedDebugGO"));
  // An entry whose marker is gone gets a new one in the same slot.
  if (!debugGO[i]) debugGO[i] = eng::GameObject::Create("GameObject");
  eng::GameObject* marker = debugGO[i].get();
  marker->SetName(name);
  marker->transform()->SetPositionAndRotation(m_contactPoint->position(), m_contactPoint->rotation());
  ++i;
}

}  // namespace game
