#pragma once
// Tuning of the arcade drift layer and of the player's steer smoothing, both nested in the body
// record (`BodySettings::CheatPhysicsSettings`, `BodySettings::SteerInputRelatedSettings`).
// Angles in degrees; speeds of the rules in km/h; "PerSec" values per second of game time.
// A curve is an Interpolator4Points written (minInput, maxInput, minOutput, maxOutput).
#include "engine/core/reflect.h"
#include "game/physics/interpolator4points.h"

namespace game {

/// Steer smoothing of the ride input: the steer value moves toward its target by the fraction
/// clamp01(smoother × frame time) each frame; one smoother per control mode.
struct SteerInputRelatedSettings {
  float m_steerSmoother = 40;                                     ///< arrows racing toward non-zero; tilt always
  float m_arrowsSteerSmootherToZeroWhenRacingAndPedals = 4;       ///< arrows, racing: back to zero
  float m_arrowsSteerSmootherToZeroWhenDriftAndPedals = 0.95f;    ///< arrows, drifting: back to zero
  float arrowsToZeroSteerDelay = 0.25f;                           ///< s a zero target stands before a drifting car's steer returns
  float m_arrowsSteerSmootherToAny = 1000;                        ///< arrows, drifting: toward non-zero
  float m_wheelSteerSmoother = 4;                                 ///< on-screen steering wheel
  float m_arrowsSteerSmootherToZeroWhenRacingAndStandalone = 4;   ///< keyboard, racing: back to zero
  float m_arrowsSteerSmootherToZeroWhenDriftAndStandalone = 0.9f; ///< keyboard, drifting: back to zero
  float m_steerSmootherWhenRacingAndStandalone = 40;              ///< keyboard, racing: toward non-zero
  float m_steerSmootherWhenDriftAndStandalone = 5;                ///< keyboard, drifting: toward non-zero
  float m_arrowsSteerSmootherToZeroWhenDriftAndStandaloneAndReverseSteer = 7;  ///< keyboard, reversed drift steering: to zero
  float m_steerSmootherWhenDriftAndStandaloneAndReverseSteer = 7;              ///< keyboard, reversed drift steering: toward non-zero

  template <class V>
  static void Fields(V& v) {
    using S = SteerInputRelatedSettings;
    v("m_steerSmoother", &S::m_steerSmoother);
    v("m_arrowsSteerSmootherToZeroWhenRacingAndPedals", &S::m_arrowsSteerSmootherToZeroWhenRacingAndPedals);
    v("m_arrowsSteerSmootherToZeroWhenDriftAndPedals", &S::m_arrowsSteerSmootherToZeroWhenDriftAndPedals);
    v("arrowsToZeroSteerDelay", &S::arrowsToZeroSteerDelay);
    v("m_arrowsSteerSmootherToAny", &S::m_arrowsSteerSmootherToAny);
    v("m_wheelSteerSmoother", &S::m_wheelSteerSmoother);
    v("m_arrowsSteerSmootherToZeroWhenRacingAndStandalone", &S::m_arrowsSteerSmootherToZeroWhenRacingAndStandalone);
    v("m_arrowsSteerSmootherToZeroWhenDriftAndStandalone", &S::m_arrowsSteerSmootherToZeroWhenDriftAndStandalone);
    v("m_steerSmootherWhenRacingAndStandalone", &S::m_steerSmootherWhenRacingAndStandalone);
    v("m_steerSmootherWhenDriftAndStandalone", &S::m_steerSmootherWhenDriftAndStandalone);
    v("m_arrowsSteerSmootherToZeroWhenDriftAndStandaloneAndReverseSteer",
      &S::m_arrowsSteerSmootherToZeroWhenDriftAndStandaloneAndReverseSteer);
    v("m_steerSmootherWhenDriftAndStandaloneAndReverseSteer", &S::m_steerSmootherWhenDriftAndStandaloneAndReverseSteer);
  }
};

/// Parameters of the arcade drift layer. Each vehicle loads its own copy, so the layer's writes
/// (the start ramp's maxInput, level bonuses) stay with that vehicle.
struct CheatPhysicsSettings {
  Interpolator4Points lowSpeedPower{0, 15, 2, 4};        ///< throttle push (m/s²) by speed below its maxInput
  Interpolator4Points midSpeedPower{20, 70, 4, 2.1f};    ///< throttle push (m/s²) below its maxInput
  Interpolator4Points hiSpeedPower{70, 100, 2.1f, 1.4f}; ///< throttle push (m/s²) at higher speeds
  float zAxisRotationLimit = 3.5f;                       ///< read by the game-side car component
  SteerInputRelatedSettings steerInputSettings;          ///< steer smoothing of the ride input
  float brakePerSec = 8;                                 ///< speed loss while braking, m/s per s
  float rearHandbrakePerSec = 4;                         ///< speed loss with the rear handbrake, m/s per s
  float speedSteerStepAngleCoefWhenRearhandbrake = 0.35f;  ///< drifting: factor on the velocity turn with the rear handbrake
  float rearHandbrakeAdditionalMaxDA = 15;               ///< tuning panel only
  float rearHandbrakeAdditionalMaxDAChangeSpeed = 15;    ///< tuning panel only
  float rearHandbreakRotationCoef = 0.9f;                ///< drifting: factor on the yaw correction with the rear handbrake
  Interpolator4Points noThrottleBrakePerSecByDA{0, 25, 2, 4};       ///< drifting, no throttle: loss by |drift angle|
  Interpolator4Points throttleCoefByDAWhenDrifting{0, 45, 1, 0.6f}; ///< drifting: push factor by |drift angle|
  Interpolator4Points throttleCoefBySteerWhenRacing{0, 1, 1, 0.4f}; ///< racing: push factor by |steer|
  Interpolator4Points noThrottleBrakePerSecBySteer{0, 1, 0.9f, 1.9f};  ///< racing, no throttle: loss by |steer|
  float rearHandbrakeFromMemoryToActualDegreesPerSec = 5;  ///< tuning panel only
  float rearHandbrakeMemoryDurationSec = 2;                ///< tuning panel only
  Interpolator4Points overspeedBrakeCoefCoefByDA{0, 50, 0.9985f, 0.9965f};     ///< tuning panel only
  Interpolator4Points overspeedBrakePerSecDuringThrottleByDA{0, 50, 4, 7};     ///< above the cap: loss by |drift angle|
  Interpolator4Points overspeedBrakeCoefCoefByOverspeed{0, 30, 1, 0.35f};      ///< above the cap: factor by km/h over it
  float sideFrictionCoef = 0.93f;             ///< tuning panel only
  float sideFrictionDuringBrakeCoef = 0.97f;  ///< nothing reads it
  float maxCheatDA = 85;                      ///< base maximum drift angle, degrees
  float maxCheatSpeedForward = 120;           ///< speed cap at drift angle 0, km/h
  float maxCheatSpeedMaxDA = 50;              ///< speed cap at the maximum drift angle, km/h
  Interpolator4Points bodySteerSpeedBySpeed{5, 60, 20, 75};            ///< only through GetBodySteerSpeedBySpeed
  Interpolator4Points velocitySteerSpeedBySpeedLow{5, 45, 9, 35};      ///< drifting: velocity turn rate (°/s) by the cap, low
  Interpolator4Points velocitySteerSpeedBySpeedHigh{45, 73, 35, 20};   ///< the same at and above the low curve's maxInput
  Interpolator4Points driftInertiaCoefByDeltaDA{5, 35, 0.1f, 0.05f};   ///< nothing reads it
  Interpolator4Points velocitySteerSpeedCoefByDA{44, 55, 1, 1.2f};     ///< drifting: velocity turn factor by |drift angle|
  Interpolator4Points velocitySteerSpeedCoefBySteer{0.7f, 1, 1, 1.4f}; ///< drifting: velocity turn factor by |steer|
  Interpolator4Points rotationCoefWhenRacingBySpeedLow{0, 10, 0, 9};   ///< racing: body rotation factor by speed
  float rotationCoefAdditionByOverspeed = -0.7f;  ///< racing: added per km/h above the curve's maxInput
  float rotationCoefWhenRacing = 11;              ///< racing: body rotation factor
  Interpolator4Points maxStepDeltaDAByDeltaDA{0, 15, 0.3f, 2};         ///< only through GetMaxStepDeltaDA
  float startDriftingChangeDACoefByTimePower = 0.9f;                   ///< exponent of the start ramp
  Interpolator4Points startDriftingChangeDACoefDurationBySpeed{50, 70, 1.5f, 0.5f};  ///< start ramp length (s) by speed
  Interpolator4Points startDriftingChangeDACoefByTime{0, 0.9f, 0, 1};  ///< start ramp; maxInput rewritten every drifting step
  Interpolator4Points yAngleSpeedDeltaByDeltaDA{0, 25, 0, 400};        ///< drifting: yaw correction (°/s) by |target − angle|
  float yAngleSpeedCoefBySpeedPower = 5;                               ///< exponent of the next curve
  Interpolator4Points yAngleSpeedCoefBySpeed{20, 80, 0.4f, 0.9f};      ///< drifting: yaw correction factor by speed
  Interpolator4Points yAngleSpeedCoefByAbsDeltaDA{0, 50, 0.4f, 0.55f}; ///< nothing reads it
  float minDriftEnabledSpeedKmPHAuto = 60;           ///< drift start speed, km/h
  float minDriftEnabledSpeedKmPHWithHandbrake = 40;  ///< drift start speed with the rear handbrake, km/h
  float minSteerToStartDrift = 0.4f;                 ///< |steer| needed to start a drift
  float maxDriftDisableSpeedWithDelayKmPH = 25;      ///< drift ends after a delay at or below this speed, km/h
  float maxDriftDisableSpeedInstantKmPH = 10;        ///< drift ends at once at or below this speed, km/h
  float maxTimeToDisableDriftModeAfterDelay = 2.5f;  ///< the delay, s
  Interpolator4Points yAngleSpeedCoefWhenRacingByTime{0, 2, 0.9999f, 0.9f};     ///< racing: yaw factor per step by s since the last drift
  Interpolator4Points xLocalVelocityCoefWhenRacingByTime{0, 2, 0.9999f, 0.8f};  ///< racing: sideways factor per step by s since the last drift
  float inertiaTensorCoef = 0.9f;       ///< factor on the body's inertia tensor while the layer is on
  float maxCheatWheelSteerAngle = 45;   ///< limit of the front wheel angle while drifting, degrees

  // Record operations (cheat_physics_settings.cpp) -------------------------------------------
  /// Speed cap (km/h): maxCheatSpeedMaxDA + (maxSpeedForward − maxCheatSpeedMaxDA) × (1 − t),
  /// t = |curDA| / maxDA clamped to 0..1 (0 when maxDA is 0). Angles in degrees.
  float GetMaxCheatSpeed(float curDA, float maxDA, float maxSpeedForward) const;
  /// Velocity turn rate (degrees per s) at |speed| (km/h): the low curve below its maxInput, else the high one.
  float GetVelocitySteerSpeedBySpeed(float speed) const;
  float GetVelocitySteerSpeedCoefByDA(float curDA) const;
  float GetVelocitySteerSpeedCoefBySteer(float steer) const;
  float GetBodySteerSpeedBySpeed(float speed) const;
  float GetMaxStepDeltaDA(float deltaDA) const;
  /// Yaw correction (degrees per s) at |deltaDA|, negated for a negative deltaDA.
  float GetYAngleSpeedDeltaByDeltaDA(float deltaDA) const;
  /// Racing body rotation factor at |speed| (km/h): rotationCoefWhenRacing × the low-speed curve,
  /// plus rotationCoefAdditionByOverspeed per km/h above that curve's maxInput.
  float GetRotationCoefWhenRacingTotal(float speedKmPHBefore) const;
  /// Adds an upgrade level's bonuses to maxCheatDA (degrees) and maxCheatSpeedForward (km/h).
  void ApplyBonus(float maxCheatDABonus, float maxCheatSpeedForwardBonus);

  template <class V>
  static void Fields(V& v) {
    using S = CheatPhysicsSettings;
    v("lowSpeedPower", &S::lowSpeedPower);
    v("midSpeedPower", &S::midSpeedPower);
    v("hiSpeedPower", &S::hiSpeedPower);
    v("zAxisRotationLimit", &S::zAxisRotationLimit);
    v("steerInputSettings", &S::steerInputSettings);
    v("brakePerSec", &S::brakePerSec);
    v("rearHandbrakePerSec", &S::rearHandbrakePerSec);
    v("speedSteerStepAngleCoefWhenRearhandbrake", &S::speedSteerStepAngleCoefWhenRearhandbrake);
    v("rearHandbrakeAdditionalMaxDA", &S::rearHandbrakeAdditionalMaxDA);
    v("rearHandbrakeAdditionalMaxDAChangeSpeed", &S::rearHandbrakeAdditionalMaxDAChangeSpeed);
    v("rearHandbreakRotationCoef", &S::rearHandbreakRotationCoef);
    v("noThrottleBrakePerSecByDA", &S::noThrottleBrakePerSecByDA);
    v("throttleCoefByDAWhenDrifting", &S::throttleCoefByDAWhenDrifting);
    v("throttleCoefBySteerWhenRacing", &S::throttleCoefBySteerWhenRacing);
    v("noThrottleBrakePerSecBySteer", &S::noThrottleBrakePerSecBySteer);
    v("rearHandbrakeFromMemoryToActualDegreesPerSec", &S::rearHandbrakeFromMemoryToActualDegreesPerSec);
    v("rearHandbrakeMemoryDurationSec", &S::rearHandbrakeMemoryDurationSec);
    v("overspeedBrakeCoefCoefByDA", &S::overspeedBrakeCoefCoefByDA);
    v("overspeedBrakePerSecDuringThrottleByDA", &S::overspeedBrakePerSecDuringThrottleByDA);
    v("overspeedBrakeCoefCoefByOverspeed", &S::overspeedBrakeCoefCoefByOverspeed);
    v("sideFrictionCoef", &S::sideFrictionCoef);
    v("sideFrictionDuringBrakeCoef", &S::sideFrictionDuringBrakeCoef);
    v("maxCheatDA", &S::maxCheatDA);
    v("maxCheatSpeedForward", &S::maxCheatSpeedForward);
    v("maxCheatSpeedMaxDA", &S::maxCheatSpeedMaxDA);
    v("bodySteerSpeedBySpeed", &S::bodySteerSpeedBySpeed);
    v("velocitySteerSpeedBySpeedLow", &S::velocitySteerSpeedBySpeedLow);
    v("velocitySteerSpeedBySpeedHigh", &S::velocitySteerSpeedBySpeedHigh);
    v("driftInertiaCoefByDeltaDA", &S::driftInertiaCoefByDeltaDA);
    v("velocitySteerSpeedCoefByDA", &S::velocitySteerSpeedCoefByDA);
    v("velocitySteerSpeedCoefBySteer", &S::velocitySteerSpeedCoefBySteer);
    v("rotationCoefWhenRacingBySpeedLow", &S::rotationCoefWhenRacingBySpeedLow);
    v("rotationCoefAdditionByOverspeed", &S::rotationCoefAdditionByOverspeed);
    v("rotationCoefWhenRacing", &S::rotationCoefWhenRacing);
    v("maxStepDeltaDAByDeltaDA", &S::maxStepDeltaDAByDeltaDA);
    v("startDriftingChangeDACoefByTimePower", &S::startDriftingChangeDACoefByTimePower);
    v("startDriftingChangeDACoefDurationBySpeed", &S::startDriftingChangeDACoefDurationBySpeed);
    v("startDriftingChangeDACoefByTime", &S::startDriftingChangeDACoefByTime);
    v("yAngleSpeedDeltaByDeltaDA", &S::yAngleSpeedDeltaByDeltaDA);
    v("yAngleSpeedCoefBySpeedPower", &S::yAngleSpeedCoefBySpeedPower);
    v("yAngleSpeedCoefBySpeed", &S::yAngleSpeedCoefBySpeed);
    v("yAngleSpeedCoefByAbsDeltaDA", &S::yAngleSpeedCoefByAbsDeltaDA);
    v("minDriftEnabledSpeedKmPHAuto", &S::minDriftEnabledSpeedKmPHAuto);
    v("minDriftEnabledSpeedKmPHWithHandbrake", &S::minDriftEnabledSpeedKmPHWithHandbrake);
    v("minSteerToStartDrift", &S::minSteerToStartDrift);
    v("maxDriftDisableSpeedWithDelayKmPH", &S::maxDriftDisableSpeedWithDelayKmPH);
    v("maxDriftDisableSpeedInstantKmPH", &S::maxDriftDisableSpeedInstantKmPH);
    v("maxTimeToDisableDriftModeAfterDelay", &S::maxTimeToDisableDriftModeAfterDelay);
    v("yAngleSpeedCoefWhenRacingByTime", &S::yAngleSpeedCoefWhenRacingByTime);
    v("xLocalVelocityCoefWhenRacingByTime", &S::xLocalVelocityCoefWhenRacingByTime);
    v("inertiaTensorCoef", &S::inertiaTensorCoef);
    v("maxCheatWheelSteerAngle", &S::maxCheatWheelSteerAngle);
  }
};

}  // namespace game
