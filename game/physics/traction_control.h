#pragma once
// Traction control of the driven axle: caps the engine's throttle from the axle's wheel slip at low
// speed (at or below the body record's tractionControlDisableSpeedKmH): the limit is 1.2 − slip,
// clamped to 0..1, so a slip of 0.2 or less leaves the throttle free and 1.2 or more cuts it.
// The vehicle calls UpdateState in every fixed step; the arcade drift layer clears `active`.
namespace eng {
class Rigidbody;
}

namespace game {

struct BodySettings;
class Engine;
class Axle;

class TractionControl {
 public:
  TractionControl(BodySettings* settings, eng::Rigidbody* rigidbody, Engine* engine, Axle* axle)
      : m_settings(settings), m_rigidbody(rigidbody), m_engine(engine), m_axle(axle) {}

  bool active = true;
  /// km/h above which the throttle is cut to 0; 0 = no limit.
  float speedLimit = 0;

  /// Sets the engine's throttleLimit for this step; speedKmH is the body's speed.
  void UpdateState(float speedKmH);
  /// The throttle limit for a speed (km/h), without writing it.
  float CalculateThrottleLimit(float speedKmH) const;

 private:
  BodySettings* m_settings;
  eng::Rigidbody* m_rigidbody;
  Engine* m_engine;
  Axle* m_axle;
};

}  // namespace game
