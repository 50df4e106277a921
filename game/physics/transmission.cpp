/*
 * Keeps the selected gear, the clutch engagement and the neutral and shifting flags, and turns
 * them into torques and induced speeds for engine and wheels. The gear commands only change that
 * state; UpdateState then moves the clutch, ends a shift and computes the outputs, so a command
 * takes effect on the outputs at the next update. Manual neutral overrides the rest: a shift
 * selects a gear but does not leave it, which takes a motion start, a reverse start or ForceGear.
 */
#include "game/physics/transmission.h"

#include "engine/core/time.h"
#include "engine/math/mathf.h"
#include "game/physics/extensions.h"
#include "engine/core/type_registry.h"

namespace game {

using eng::Mathf;

int Transmission::gearCount() const { return settings() ? int(settings()->gears.size()) : 0; }

std::string Transmission::currentGear() const {
  if (isOnNeutral()) return "N";
  if (isOnReverse()) return "R";
  return std::to_string(m_currentGear);
}

const GearSettings* Transmission::currentGearSettings() const {
  return settings() ? settings()->GetGearSettings(m_currentGear) : nullptr;
}

const GearSettings* Transmission::lowerGearSettings() const {
  return settings() ? settings()->GetGearSettings(m_currentGear - 1) : nullptr;
}

void Transmission::CommenceMotionStart(std::optional<int> gear) {
  if (!m_isOnManualNeutral) return;
  m_isOnManualNeutral = false;
  m_clutchEngagement = 0;
  m_currentGear = gear.value_or(1);
}

void Transmission::CommenceReverseStart() {
  if (!m_isOnManualNeutral) return;
  m_isOnManualNeutral = false;
  m_clutchEngagement = 0;
  m_currentGear = -1;
}

void Transmission::ShiftGear(int to) {
  // GearDown from first and GearUp from reverse both ask for gear 0, so they end here without
  // opening the clutch or raising the event.
  if (to <= 0 || to > gearCount()) return;
  m_clutchEngagement = 0;
  m_currentGear = to;
  m_isSwitchingGears = true;
  Extensions::SafeCall(onStartGearSwitch);
}

void Transmission::ForceGear(int gear) {
  if (gear < -1 || gear > gearCount()) return;
  m_isOnManualNeutral = false;
  m_isSwitchingGears = false;
  m_clutchEngagement = 1;
  m_currentGear = gear;
}

float Transmission::GetGearRatio(int gear) const {
  const TransmissionSettings* s = settings();
  if (!s || gear == 0) return 0;
  if (gear == -1) return -s->reverseGearRatio * s->axleGearRatio;
  const GearSettings* g = s->GetGearSettings(gear);
  return g ? g->ratio * s->axleGearRatio : 0.0f;
}

float Transmission::GetEngineRpm(float forWheelRpm) const { return GetGearRatio(m_currentGear) * forWheelRpm; }
float Transmission::GetWheelRpm(float forEngineRpm) const { return forEngineRpm / GetGearRatio(m_currentGear); }
float Transmission::GetWheelRpm(float forEngineRpm, int forGear) const { return forEngineRpm / GetGearRatio(forGear); }
float Transmission::GetEngineTorque(float fromWheelsTorque) const {
  return fromWheelsTorque / GetGearRatio(m_currentGear);
}
float Transmission::GetWheelsTorque(float fromEngineTorque) const {
  return GetGearRatio(m_currentGear) * fromEngineTorque;
}

int Transmission::GetBestGearForWheelsRpm(float wheelRpm, float targetEngineRpm) const {
  int best = 1;
  float bestDistance = 0;
  for (int g = 1; g <= gearCount(); ++g) {
    const float distance = Mathf::Abs(GetGearRatio(g) * wheelRpm - targetEngineRpm);
    if (g == 1 || distance < bestDistance) {
      best = g;
      bestDistance = distance;
    }
  }
  return best;
}

int Transmission::GetBestGearForSpeed(float speed) const {
  if (speed < 0) return -1;
  if (speed == 0) return 0;
  const int n = gearCount();
  // Takes the first match, so the gears must be listed by rising upShiftSpeed. Without gears the
  // loop is skipped and the result is 0.
  for (int g = 1; g <= n; ++g)
    if (speed <= settings()->gears[g - 1].upShiftSpeed) return g;
  return n;
}

void Transmission::UpdateState(float engineTorque, float engineRpm, float wheelBrakeTorque, float wheelRpm) {
  if (m_isOnManualNeutral || !settings()) {
    m_clutchEngagement = 0;
    m_inducedEngineRpm.reset();
    m_inducedWheelRpm.reset();
    m_outputTorque = 0;
    m_engineLoadBrakeTorque = 0;
    return;
  }
  const TransmissionSettings& s = *settings();
  const float ratio = GetGearRatio(m_currentGear);
  // Both speeds are compared on the engine side of the gearing; a positive value means the engine
  // is the faster side.
  const float diff = engineRpm - ratio * wheelRpm;

  if (m_clutchEngagement != 1) {
    if (Mathf::Abs(diff) < s.clutchRpmDiffToEngage) {
      m_clutchEngagement = 1;
    } else {
      // With a 0.02 s step and a 0.4 s delay this is 0.05 per step, so an open clutch needs 18
      // steps to reach 0.9.
      const float change = eng::Time::fixedDeltaTime() / s.gearShiftDelay;
      m_clutchEngagement += engineRpm > s.clutchHoldPointEngineRpm ? change : -change;
      m_clutchEngagement = Mathf::Clamp(m_clutchEngagement, 0.0f, ClutchEngagementHoldPoint);
    }
  }
  if (m_isSwitchingGears && m_clutchEngagement == 1) m_isSwitchingGears = false;

  const float capacity =
      m_clutchEngagement == 1 ? s.clutchEngagedMaxTorque : m_clutchEngagement * s.clutchSlippingMaxTorque;
  // The next update sees 0.95, not 1: it closes the clutch again if the speeds still match, else
  // the clamp brings it to 0.9 or less.
  if (m_clutchEngagement == 1 && Mathf::Abs(engineTorque - wheelBrakeTorque) > Mathf::Abs(capacity))
    m_clutchEngagement = ClutchEngagementOnOvertorque;  // slips from this step on, at the engaged capacity

  // The midpoint of both sides: ratio 10, wheels at 300 rpm and engine at 4000 give 3500 here and
  // 350 on the wheel side.
  m_inducedEngineRpm = (ratio * wheelRpm + engineRpm) / 2;
  // A gear without a ratio (gear 0, a record ratio of 0) connects nothing on the wheel side.
  if (ratio != 0) m_inducedWheelRpm = *m_inducedEngineRpm / ratio;
  else m_inducedWheelRpm.reset();

  if (m_clutchEngagement == 1) {
    m_outputTorque = engineTorque * ratio;
    m_engineLoadBrakeTorque = ratio != 0 ? wheelBrakeTorque / ratio : 0.0f;
  } else {
    // The clutch passes its capacity from the faster side to the slower one.
    const float side = diff > 0 ? -1.0f : 1.0f;
    // With the engine faster, capacity 450 and ratio 10, side is −1: the wheels get +4500 and the
    // engine load is −450. In reverse the negative ratio flips the wheel torque.
    m_outputTorque = -side * capacity * ratio;
    m_engineLoadBrakeTorque = side * capacity;
  }
}

}  // namespace game

KV_COMPONENT(game::Transmission, "Transmission");
