#include "game/physics/steering_assistant.h"

#include "game/physics/settings/body_settings.h"

namespace game {

void SteeringAssistant::UpdateState(float steerInput, bool /*rearHandbrake*/) {
  m_steerAngle = forcedSteerAngle ? *forcedSteerAngle : GetPlainInput(steerInput);
}

float SteeringAssistantCar::GetPlainInput(float steerInput) const { return m_settings->manualSteerAngleLimit * steerInput; }

}  // namespace game
