#pragma once
// Utils::Timer: a one-shot countdown on the engine's scaled game time.
#include "game/physics/utils.h"

namespace game {

class Utils::Timer {
 public:
  explicit Timer(float duration) : m_duration(duration) {}

  /// Starts counting when not active; a running timer is not restarted.
  void Start();
  /// On a change from inactive to active the countdown starts again; the flag takes the value.
  void SetActive(bool active);
  void Stop() { m_active = false; }
  /// Starts the countdown again from now.
  void Restart();
  /// Active and its end time strictly passed.
  bool passed() const;
  bool active() const { return m_active; }
  float duration() const { return m_duration; }

 private:
  float m_duration = 0;  ///< s
  float m_endTime = 0;   ///< game time, s
  bool m_active = false;
};

}  // namespace game
