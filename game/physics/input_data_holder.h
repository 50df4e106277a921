#pragma once
// The per-vehicle input record: written by the player's controls, ride code and tools, read by the
// vehicle once per fixed step while its user input is enabled. It belongs to whoever created it;
// a vehicle only holds a pointer to it.
#include <optional>

namespace game {

class InputDataHolder {
 public:
  /// -1 (left) .. 1 (right).
  float steer() const { return m_steer; }
  void SetSteer(float v) { m_steer = v; }
  /// Signed pedal: positive accelerates, negative brakes (or drives backwards in reverse gear).
  float throttle() const { return m_throttle; }
  void SetThrottle(float v) { m_throttle = v; }
  bool frontHandbrake() const { return m_frontHandbrake; }
  void SetFrontHandbrake(bool v) { m_frontHandbrake = v; }
  /// Game time of the last change of rearHandbrake made through SetRearHandbrake, s.
  float rearHandbrakeChangeTime() const { return m_rearHandbrakeChangeTime; }
  void SetRearHandbrakeChangeTime(float v) { m_rearHandbrakeChangeTime = v; }
  bool rearHandbrake() const { return m_rearHandbrake; }
  /// Stores the value; stamps rearHandbrakeChangeTime with the game time when it changes.
  void SetRearHandbrake(bool v);

  /// One-shot steering override: used by the next fixed step, then cleared.
  std::optional<float> forcedSteer;
  /// Overrides that hold while set.
  std::optional<float> forcedPermanentSteer;
  std::optional<float> forcedPermanentThrottle;
  std::optional<bool> forcedPermanentFrontHandbreak;
  std::optional<bool> forcedPermanentRearHandbreak;

 private:
  float m_steer = 0;
  float m_throttle = 0;
  bool m_frontHandbrake = false;
  float m_rearHandbrakeChangeTime = 0;
  bool m_rearHandbrake = false;
};

}  // namespace game
