#include "game/physics/tyres/base_friction_model.h"

#include <cmath>

#include "engine/core/log.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/tyres/pacejka_car_combined_friction_model.h"
#include "game/physics/tyres/pacejka_car_friction_model.h"
#include "game/physics/tyres/pacejka_classic_car_friction_model.h"
#include "game/physics/tyres/pacejka_moto_friction_model.h"
#include "game/physics/tyres/simple_friction_model.h"

namespace game {

std::unique_ptr<BaseFrictionModel> BaseFrictionModel::CreateInstance(FrictionModel model, WheelSettings& settings,
                                                                     eng::Rigidbody* body) {
  switch (model) {
    case FrictionModel::Simple:
      // The simple model is the one given the rigid body; the Magic Formula models get the
      // settings and the check flag.
      return std::make_unique<SimpleFrictionModel>(settings, body);
    // The factory builds the Magic Formula models with their parameter checks off.
    case FrictionModel::PacejkaMoto:
      return std::make_unique<PacejkaMoto>(settings, false);
    case FrictionModel::PacejkaCar:
      return std::make_unique<PacejkaCar>(settings, false);
    case FrictionModel::PacejkaClassicCar:
      return std::make_unique<PacejkaClassicCar>(settings, false);
    case FrictionModel::PacejkaCarCombined:
      return std::make_unique<PacejkaCarCombined>(settings, false);
  }
  return nullptr;
}

BaseFrictionModel::Result BaseFrictionModel::Calculate(const Inputs& inputs) {
  Result result = MakeCalculation(inputs);
  const bool hasNaN =
      std::isnan(result.F.x) || std::isnan(result.F.y) || std::isnan(result.slip.x) || std::isnan(result.slip.y);
  if (!hasNaN) {
    // A good result re-arms the warning, so the sequence NaN, NaN, good, NaN logs twice.
    m_nanWarningIssued = false;
    return result;
  }
  if (!m_nanWarningIssued) {
    eng::Log::Warning("Output from " + std::string(m_className) + " contains NaN");
    m_nanWarningIssued = true;
  }
  // M_y and error keep what the model wrote; the zeros go to force and slip.
  result.F = eng::Vector2(0, 0);
  result.slip = eng::Vector2(0, 0);
  return result;
}

float BaseFrictionModel::CalculateLateral(const Inputs& inputs) {
  if (const std::optional<float> fy = MakeLateral(inputs); fy && !std::isnan(*fy)) {
    m_nanWarningIssued = false;  // as Calculate after a result without NaN
    return *fy;
  }
  return Calculate(inputs).F.y;
}

void BaseFrictionModel::CalculateLateralBatch(const Inputs& inputs, const LateralBatch& batch) {
  Inputs entry = inputs;
  for (int k = 0; k < batch.count; ++k) {
    entry.V_c = eng::Vector2(batch.V_cx[k], batch.V_cy[k]);
    entry.V_s = eng::Vector2(batch.V_sx[k], batch.V_sy[k]);
    batch.lateral[k] = CalculateLateral(entry);
  }
}

}  // namespace game
