/*
 * Times rear handbrake changes; setting the same value again keeps the stamp.
 */
#include "game/physics/input_data_holder.h"

#include "engine/core/time.h"

namespace game {

void InputDataHolder::SetRearHandbrake(bool v) {
  if (v != m_rearHandbrake) m_rearHandbrakeChangeTime = eng::Time::time();
  m_rearHandbrake = v;
}

}  // namespace game
