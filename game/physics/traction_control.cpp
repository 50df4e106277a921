/*
 * Derives a throttle cap from speed and driven-axle slip and hands it to the engine on every
 * update.
 */
#include "game/physics/traction_control.h"

#include "engine/math/mathf.h"
#include "game/physics/axle.h"
#include "game/physics/engine.h"
#include "game/physics/settings/body_settings.h"

namespace game {

float TractionControl::CalculateThrottleLimit(float speedKmH) const {
  // Checked before the active flag, so the speed limit still cuts the throttle with traction
  // control off.
  if (speedLimit > 0 && speedKmH > speedLimit) return 0;
  if (!active || !m_axle || (m_settings && speedKmH > m_settings->tractionControlDisableSpeedKmH)) return 1;
  const float slip = m_axle->GetAxleSlip().x;
  if (slip <= 0) return 1;
  return eng::Mathf::Clamp01(1.2f - slip);
}

void TractionControl::UpdateState(float speedKmH) {
  if (m_engine) m_engine->throttleLimit = CalculateThrottleLimit(speedKmH);
}

}  // namespace game
