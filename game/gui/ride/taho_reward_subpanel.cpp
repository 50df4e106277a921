/*
 * Swings a needle between two limits and turns its position among the markers into a multiplier.
 * Enabling first fixes the direction from the arrow to the first marker, then measures the markers
 * against it, so that order matters. While rotation is on, each frame goes through SetAngle, which
 * refreshes both the multiplier and the tip angle that sets the next frame's speed.
 */
#include "game/gui/ride/taho_reward_subpanel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/math/quaternion.h"
#include "game/content/common_settings.h"
#include "game/content/db.h"
#include "game/core/extensions_common.h"

KV_COMPONENT(game::TahoRewardSubpanel, "TahoRewardSubpanel");

namespace game {

float TahoRewardSubpanel::AngleFromBase(const eng::Vector3& direction) const {
  const float lengths = direction.magnitude() * baseAngleVector_.magnitude();
  if (lengths < 1e-15f) return 0;
  // Rounding can push the quotient just past 1, where acos would give NaN, hence the clamp. The
  // result lies between 0 and 180 degrees and does not tell the side.
  const float cosine = std::clamp(eng::Vector3::Dot(direction, baseAngleVector_) / lengths, -1.0f, 1.0f);
  return std::acos(cosine) * 57.29578f;
}

void TahoRewardSubpanel::OnEnable() {
  if (DB* db = ExtensionsCommon::dbManager())
    if (const CommonSettings* c = db->GetCommonSettings()) {
      baseSpeed_ = c->adTahometrBaseArraowSpeed;
      maxSpeedCoef_ = c->adTahometrMaxSpeedCoef;
    }
  currentAngleSpeed = -baseSpeed_;
  eng::Transform* arrow = arrowIcon.get();
  eng::Transform* marker0 = angleMarkersTransforms.empty() ? nullptr : angleMarkersTransforms[0].get();
  baseAngleVector_ = arrow && marker0 ? marker0->position() - arrow->position() : eng::Vector3();
  UpdateMarkerAngles();
  UpdateActualMultiplayer();
}

void TahoRewardSubpanel::UpdateMarkerAngles() {
  angleMarkersAngles_.clear();
  eng::Transform* arrow = arrowIcon.get();
  for (const auto& marker : angleMarkersTransforms) {
    // A missing marker still takes a slot, with angle 0, so later markers keep their indices and
    // their multipliers.
    const float angle = marker && arrow ? AngleFromBase(marker->position() - arrow->position()) : 0.0f;
    angleMarkersAngles_.push_back(angle);
    eng::Log::Info("angle=" + std::to_string(angle));
  }
}

void TahoRewardSubpanel::Update() {
  if (!rotateArrow) return;
  const float k = std::clamp(currentArrowAngle_ / 180.0f, 0.0f, 1.0f);
  // With a base speed of 100 and a coefficient of 6, a tip at 90 degrees gives k = 0.5 and a
  // factor of 3.5, so 350 degrees per second.
  currentAngle += eng::Time::deltaTime() * currentAngleSpeed * (1 + (maxSpeedCoef_ - 1) * k);
  if (currentAngle >= maxAngle) {
    currentAngle = maxAngle;
    currentAngleSpeed = -baseSpeed_;
  } else if (currentAngle <= minAngle) {
    currentAngle = minAngle;
    currentAngleSpeed = baseSpeed_;
  }
  SetAngle(currentAngle);
}

void TahoRewardSubpanel::SetAngle(float angle) {
  currentAngle = angle;
  if (eng::Transform* arrow = arrowIcon.get()) arrow->SetRotation(eng::Quaternion::Euler(0, 0, currentAngle));
  UpdateActualMultiplayer();
}

void TahoRewardSubpanel::UpdateActualMultiplayer() {
  eng::Transform* arrow = arrowIcon.get();
  eng::Transform* tip = currentAngleMarker.get();
  currentArrowAngle_ = arrow && tip ? AngleFromBase(tip->position() - arrow->position()) : 0.0f;
  actualMultiplayer_ = MultiplierAt(currentArrowAngle_, angleMarkersAngles_, angleMultiplayers);
}

// For markers at 0, 60, 120 and 180 and multipliers 2, 3, 4, a tip at 70 stops at k = 2 and gives
// 3. A tip exactly on 60 also gives 3, because the comparison is strict.
int TahoRewardSubpanel::MultiplierAt(float arrowAngle, const std::vector<float>& markerAngles,
                                     const std::vector<int>& multipliers) {
  if (multipliers.empty()) return 0;
  for (std::size_t k = 0; k < markerAngles.size(); ++k)
    if (markerAngles[k] > arrowAngle) {
      if (k == 0) return multipliers[0];
      return multipliers[std::min(k - 1, multipliers.size() - 1)];
    }
  return multipliers.back();
}

}  // namespace game
