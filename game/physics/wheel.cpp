#include "game/physics/wheel.h"

#include <bit>
#include <cstdint>
#include <sstream>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "game/physics/settings/global_overall_settings.h"
#include "engine/core/type_registry.h"

namespace game {

namespace {
std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

const std::optional<eng::RaycastHit>& Wheel::hitInfo() const {
  static const std::optional<eng::RaycastHit> kNone;
  return m_physics ? m_physics->hitInfo : kNone;
}

float Wheel::smokeAmount() const {
  if (!m_physics) return 0;
  const OverallSettings& o = *GlobalOverallSettings();
  return std::max(0.0f, (m_physics->temperature - o.MinSmokeTemperature) / (o.MaxSmokeTemperature - o.MinSmokeTemperature));
}

void Wheel::Start() {
  const WheelSettings* s = settings();
  if (!s || s->mass <= 0 || s->radius <= 0) {
    eng::Log::Error("Wrong wheel's mass: " + Num(s ? s->mass : 0.0f) + " or radius " + Num(s ? s->radius : 0.0f));
    // m_steerAngleAvg stays null on this path, which keeps FixedUpdate idle.
    eng::Destroy(this);
    return;
  }
  m_steerAngleAvg = std::make_shared<Utils::Average>(steeringSmoothCount < 2 ? 1 : steeringSmoothCount);
  m_camberAndMirrorParent = Utils::CreateTransform("CamberAndMirror", transform());
  m_steeringParent = Utils::CreateTransform("SteeringSmooth", m_camberAndMirrorParent);
  if (wheelVisual) wheelVisual->SetParent(m_steeringParent, true);
  if (staticWheelVisual) staticWheelVisual->SetParent(m_steeringParent, true);
}

void Wheel::FixedUpdate() {
  if (!m_physics || !m_steerAngleAvg) return;
  float steer = m_physics->suspensionTransform()->localRotation().eulerAngles().y;
  if (steer > 180) steer -= 360;
  const float average = m_steerAngleAvg->AddValue(steer);
  // The same turn every step while the camber stays: built again only for a new angle.
  const float camber = isRightWheel ? 180 - visualCamber : visualCamber;
  if (!m_camberTurn.set || std::bit_cast<std::uint32_t>(m_camberTurn.angle) != std::bit_cast<std::uint32_t>(camber))
    m_camberTurn = CamberTurn{true, camber, eng::Quaternion::Euler(0, 0, camber)};
  m_camberAndMirrorParent->SetLocalRotation(m_camberTurn.rotation);
  const float delta = average - steer;
  m_steeringParent->SetLocalRotation(eng::Quaternion::Euler(0, isRightWheel ? -delta : delta, 0));
  if (wheelVisual) {
    const float roll = m_physics->m_roll * eng::Mathf::Rad2Deg;
    wheelVisual->SetLocalRotation(eng::Quaternion::Euler(isRightWheel ? -roll : roll, 0, 0));
  }
}

}  // namespace game

KV_COMPONENT(game::Wheel, "Wheel");
