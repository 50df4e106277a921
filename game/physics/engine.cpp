/*
 * Advances the engine speed by one step from throttle, drivetrain torque and friction. Start must
 * have run with a record before UpdateState does anything. Speed, lagged torque and the limiter
 * flag carry over between steps, so the limiter is checked first, torque is then taken at the old
 * speed, and the speed is updated and clamped last.
 */
#include "game/physics/engine.h"

#include "engine/math/mathf.h"
#include "game/physics/extensions.h"
#include "game/physics/utils.h"
#include "engine/core/type_registry.h"

namespace game {

using eng::Mathf;

float Engine::rpm() const { return Utils::RadPerSecToRpm(m_angularVelocity); }
void Engine::SetRpm(float rpm) { m_angularVelocity = Utils::RpmToRadPerSec(rpm); }

Utils::Curve Engine::InitTorqueCurveFor(const EngineSettings& settings) {
  std::vector<Utils::Curve::Point> points;
  points.reserve(settings.rpmTorquePoints.size());
  for (const RpmTorquePoint& p : settings.rpmTorquePoints) points.emplace_back(p.rpm, p.torque);
  return Utils::Curve(points);
}

void Engine::Start() {
  // An engine without a record cannot run; it stays unstarted and UpdateState does nothing.
  if (!settings()) return;
  m_torqueCurve = InitTorqueCurveFor(*settings());
  SetRpm(settings()->idleRpm);
  m_hasInit = true;
}

// With maxRpm 7000 and redlineWidth 200 the flag sets at 7000 and clears only below 6800. The
// early return while it is set keeps the event from firing again.
void Engine::CheckRedline() {
  const EngineSettings& s = *settings();
  const float current = rpm();
  if (m_isOnRedline) {
    if (current < s.maxRpm - s.redlineWidth) m_isOnRedline = false;
    else return;
  }
  if (current >= s.maxRpm) {
    m_isOnRedline = true;
    Extensions::SafeCall(onHitRedline);
  }
}

void Engine::UpdateState(float throttleInput, float brakingTorque, std::optional<float> inducedRpm,
                         bool areWheelsConnected, float connectedMomentOfInertia) {
  if (!m_hasInit || !settings()) return;
  const EngineSettings& s = *settings();

  float throttle = Mathf::Min(throttleInput, throttleLimit);
  CheckRedline();
  if (m_isOnRedline) throttle = 0;
  std::optional<float> induced;
  if (inducedRpm) induced = Utils::RpmToRadPerSec(*inducedRpm);

  const float current = rpm();
  // With idleRpm 900, the idle share computed below is full at 875 rpm, half at 900 and zero from
  // 925.
  const float maxTorque = m_torqueCurve.GetValue(current);
  // The idle torque fades in over the 50 rpm around idleRpm + 25.
  const float idleTorque = Mathf::Min(maxTorque * Mathf::Clamp01((s.idleRpm + 25 - current) / 50), maxTorque);
  m_load = maxTorque == 0 ? 0.0f : Mathf::Clamp01(brakingTorque / maxTorque);

  const float friction = s.engineRotationResistBase + current * 0.001f * s.engineRotationResistPer1kRpm;
  // Throttle blends from idle to curve torque: 50 and 200 at half throttle give 125 before
  // friction. The result can be negative, which slows the engine.
  const float target = idleTorque + Mathf::Clamp01(throttle) * (maxTorque - idleTorque) - friction;
  // An inertia of 4 closes a quarter of the gap per step; values below 1 would overshoot the
  // target, so they count as 1.
  const float lag = s.engineTorqueInertia < 1 ? 1.0f : 1 / s.engineTorqueInertia;
  m_torque = m_torque + (target - m_torque) * lag;

  const float inertia = s.ownMomentOfInertia + (areWheelsConnected ? connectedMomentOfInertia : 0.0f);
  // A record without any inertia would make the speed infinite; such an engine holds its speed.
  if (inertia > 0) {
    m_angularVelocity = m_angularVelocity + m_torque / inertia;
    // While the clutch slips, this step cannot carry the engine past the induced speed; when
    // connected, the full change applies.
    m_angularVelocity =
        Extensions::Add(m_angularVelocity, brakingTorque / inertia, areWheelsConnected ? std::nullopt : induced);
  }
  m_angularVelocity = Mathf::Clamp(m_angularVelocity, 0.0f, Utils::RpmToRadPerSec(s.maxRpm));
}

}  // namespace game

KV_COMPONENT(game::Engine, "Engine");
