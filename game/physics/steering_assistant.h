#pragma once
// The steering assistant turns the steer input (−1..1) into the front-wheel steer angle in degrees.
// This version gives the plain angle only (manualSteerAngleLimit × input); drift control takes its
// place with the assistant proper.
#include <optional>

namespace eng {
class Rigidbody;
}

namespace game {

struct BodySettings;
class Wheel;

class SteeringAssistant {
 public:
  virtual ~SteeringAssistant() = default;

  bool active() const { return m_active; }
  void SetActive(bool active) { m_active = active; }
  /// Output steer angle, degrees.
  float steerAngle() const { return m_steerAngle; }
  std::optional<float> forcedSteerAngle;

  /// One update from the steer input and the rear handbrake.
  void UpdateState(float steerInput, bool rearHandbrake);
  virtual float GetPlainInput(float steerInput) const = 0;

 protected:
  SteeringAssistant(BodySettings* settings, eng::Rigidbody* rigidbody) : m_settings(settings), m_rigidbody(rigidbody) {}

  BodySettings* m_settings;
  eng::Rigidbody* m_rigidbody;
  bool m_active = true;
  float m_steerAngle = 0;
};

class SteeringAssistantCar final : public SteeringAssistant {
 public:
  SteeringAssistantCar(BodySettings* settings, eng::Rigidbody* rigidbody, Wheel* frontLeft, Wheel* rearLeft,
                       Wheel* frontRight, Wheel* rearRight)
      : SteeringAssistant(settings, rigidbody),
        m_frontWheelLeft(frontLeft),
        m_rearWheelLeft(rearLeft),
        m_frontWheelRight(frontRight),
        m_rearWheelRight(rearRight) {}

  /// manualSteerAngleLimit × steerInput, degrees.
  float GetPlainInput(float steerInput) const override;

 private:
  [[maybe_unused]] Wheel* m_frontWheelLeft;
  [[maybe_unused]] Wheel* m_rearWheelLeft;
  [[maybe_unused]] Wheel* m_frontWheelRight;
  [[maybe_unused]] Wheel* m_rearWheelRight;
};

}  // namespace game
