/*
 * Stores an end time on activation instead of ticking, so a 2 s timer started at 10 passes once
 * time exceeds 12; expired, it stays active until stopped.
 */
#include "game/physics/utils_timer.h"

#include "engine/core/time.h"

namespace game {

void Utils::Timer::Start() {
  if (!m_active) m_endTime = eng::Time::time() + m_duration;
  m_active = true;
}

void Utils::Timer::SetActive(bool active) {
  if (!m_active && active) m_endTime = eng::Time::time() + m_duration;
  m_active = active;
}

void Utils::Timer::Restart() {
  m_endTime = eng::Time::time() + m_duration;
  m_active = true;
}

bool Utils::Timer::passed() const { return m_active && m_endTime < eng::Time::time(); }

}  // namespace game
