/*
 * Checks one wheel record from its basic dimensions to the tyre model it selects, stopping at the
 * first problem and describing it with the values concerned.
 */
#include "game/physics/settings/wheel_settings.h"

#include "game/physics/tyres/pacejka_classic_car_friction_model.h"

#include <sstream>

namespace game {

namespace {
std::string Num(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}
}  // namespace

std::optional<std::string> WheelSettings::Validate() const {
  // Written as negated comparisons so that NaN is refused too; "mass <= 0" would let it pass.
  if (!(mass > 0) || !(radius > 0))
    return "wheel mass " + Num(mass) + " and radius " + Num(radius) + " must both be positive";
  const bool zeroX = inplaneTireStiffness.x == 0;
  const bool zeroY = inplaneTireStiffness.y == 0;
  // Both axes zero is accepted, as is (50000, 50000), while (50000, 0) is refused.
  if (zeroX != zeroY)
    return "inplaneTireStiffness (" + Num(inplaneTireStiffness.x) + ", " + Num(inplaneTireStiffness.y) +
           ") is zero on one axis only";
  if (!eng::EnumIsDefined(frictionModel))
    return "unknown frictionModel " + std::to_string(eng::EnumToInt(frictionModel));
  // Parameters of a tyre model are checked only when that model is selected, so a record may leave
  // the simple curves out while it uses another model.
  if (frictionModel == FrictionModel::PacejkaClassicCar)
    if (auto problem = PacejkaClassicCar::CheckSettings(pacejkaSettingsClassicCar)) return problem;
  if (frictionModel == FrictionModel::Simple) {
    struct Curve {
      const char* key;
      const std::optional<FrictionCurve>& curve;
    };
    const Curve curves[] = {{"raceFrictionForward", simpleSettings.raceFrictionForward},
                            {"raceFrictionSideways", simpleSettings.raceFrictionSideways},
                            {"driftFrictionForward", simpleSettings.driftFrictionForward},
                            {"driftFrictionSideways", simpleSettings.driftFrictionSideways}};
    for (const Curve& c : curves)
      if (!c.curve) return std::string("simpleSettings has no ") + c.key;
  }
  return std::nullopt;
}

}  // namespace game
