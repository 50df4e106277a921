// The simple tyre model's view of its vehicle.
#include "game/physics/tyres/simple_friction_model.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/physics/base_vehicle.h"
#include "game/physics/car.h"
#include "game/physics/input_data_holder.h"
#include "game/physics/settings/wheel_settings.h"
#include "game/physics/utils.h"

namespace game {

SimpleFrictionModel::SimpleFrictionModel(WheelSettings& settings, eng::Rigidbody* body)
    : BaseFrictionModel(settings, "SimpleFrictionModel"), m_simpleSettings(&settings.simpleSettings), m_rigidbody(body) {
  // A null body is allowed: the vehicle and car stay null, and ReadVehicleState then keeps its
  // defaults for everything but gravity.
  if (body) {
    m_vehicle = body->gameObject()->GetComponent<BaseVehicle>();
    // Gives null for a vehicle that is not a Car, which leaves the drift parameter at 0.
    m_car = dynamic_cast<Car*>(m_vehicle);
  }
}

SimpleFrictionModel::VehicleState SimpleFrictionModel::ReadVehicleState() const {
  VehicleState state;
  if (m_car) state.driftCheatEnabledParam = m_car->driftCheatEnabledParam();
  if (m_vehicle && m_vehicle->inputData) {
    state.hasInputData = true;
    state.rearHandbrake = m_vehicle->inputData->rearHandbrake();
  }
  if (m_rigidbody) {
    const eng::Vector3 v = m_rigidbody->velocity();
    state.bodyMass = m_rigidbody->mass();
    state.speedKmH = Utils::MperSecToKmPerHour(v.magnitude());
    state.driftAngleDeg = Utils::GetDriftAngle(m_rigidbody->transform()->rotation(), v);
  }
  state.gravityY = eng::Physics::gravity().y;
  return state;
}

BaseFrictionModel::Result SimpleFrictionModel::MakeCalculation(const Inputs& inputs) {
  // The memo is passed only while held, because its entries hold good only as long as the settings
  // stay unchanged; a caller must not edit them during a hold.
  if (m_holds > 0) return Compute(*m_simpleSettings, inputs, m_held, &m_memo);
  return Compute(*m_simpleSettings, inputs, ReadVehicleState());
}

std::optional<float> SimpleFrictionModel::MakeLateral(const Inputs& inputs) {
  if (m_holds == 0 || !m_heldBounded) return std::nullopt;
  return ComputeLateral(*m_simpleSettings, inputs, m_held, &m_memo);
}

void SimpleFrictionModel::CalculateLateralBatch(const Inputs& inputs, const LateralBatch& batch) {
  if (m_holds == 0 || !m_heldBounded) return BaseFrictionModel::CalculateLateralBatch(inputs, batch);
  ComputeLateralBatch(*m_simpleSettings, inputs, m_held, &m_memo, batch);
  // CalculateLateral's ending of each call, in order: a number clears the NaN warning, none or NaN
  // takes the whole computation.
  Inputs entry = inputs;
  for (int k = 0; k < batch.count; ++k) {
    if (!std::isnan(batch.lateral[k])) {
      m_nanWarningIssued = false;
      continue;
    }
    entry.V_c = eng::Vector2(batch.V_cx[k], batch.V_cy[k]);
    entry.V_s = eng::Vector2(batch.V_sx[k], batch.V_sy[k]);
    batch.lateral[k] = Calculate(entry).F.y;
  }
}

void SimpleFrictionModel::HoldVehicleState() {
  if (m_holds++ == 0) {
    m_held = ReadVehicleState();
    m_memo = Memo{};
    m_heldBounded = LongitudinalIsBounded(*m_simpleSettings);
  }
}

void SimpleFrictionModel::ReleaseVehicleState() {
  // A surplus release is ignored; a negative count would make the next hold skip its reading.
  if (m_holds > 0) --m_holds;
}

}  // namespace game
