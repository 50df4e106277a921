/*
 * Copies and compares torque curve points through the ICopyable interface.
 */
#include "game/physics/settings/engine_settings.h"

namespace game {

std::unique_ptr<ICopyable> RpmTorquePoint::DeepCopy() const { return std::make_unique<RpmTorquePoint>(rpm, torque); }

bool RpmTorquePoint::Equals(const ICopyable* other) const {
  // A null or differently typed other casts to null, comparing unequal.
  const auto* point = dynamic_cast<const RpmTorquePoint*>(other);
  return point && *this == *point;
}

}  // namespace game
