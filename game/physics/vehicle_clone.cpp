// Copies of the vehicle components, made when a vehicle template is instantiated: what the
// template configures travels to the copy (the body record, the marker and slot references, which
// the clone remaps into the new tree, the switches and tuning fields); the simulation state that
// Initialize creates (wheel physics, axles, aids, suspension points) does not.
#include "game/physics/car.h"
#include "game/physics/steering_assistant.h"
#include "game/physics/traction_control.h"
#include "game/physics/wheel_suspension_physics.h"
#include "game/physics/axle.h"

namespace game {

BaseVehicle::BaseVehicle(const BaseVehicle& other)
    : BaseMotorcyclePart<BodySettings>(other),
      comMarker(other.comMarker),
      exhaustPoints(other.exhaustPoints),
      inputData(other.inputData),
      m_isTractionControlEnabled(other.m_isTractionControlEnabled),
      m_isSteeringAssistantEnabled(other.m_isSteeringAssistantEnabled),
      m_isUserInputEnabled(other.m_isUserInputEnabled) {}

Car::Car(const Car& other)
    : BaseVehicle(other),
      reverseInputDACoef(other.reverseInputDACoef),
      reverseInputDADelta(other.reverseInputDADelta),
      frontSuspensionSlotLeft(other.frontSuspensionSlotLeft),
      frontSuspensionSlotRight(other.frontSuspensionSlotRight),
      rearSuspensionSlotLeft(other.rearSuspensionSlotLeft),
      rearSuspensionSlotRight(other.rearSuspensionSlotRight),
      maxDriftAngleToDisableDrift(other.maxDriftAngleToDisableDrift) {}

}  // namespace game
