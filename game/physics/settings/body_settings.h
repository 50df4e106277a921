#pragma once
// The body record of a vehicle: mass and inertia, suspension mounting geometry, brakes, the
// steering assistant, the arcade drift layer and the exhaust backfire series.
// Angles in degrees, speeds in km/h where the name ends in KmH/KmPH, lengths in millimetres where the
// name ends in Mm.
#include "engine/core/enum_table.h"
#include "engine/core/reflect.h"
#include "engine/math/vector3.h"
#include "game/physics/settings/base_settings.h"
#include "game/physics/settings/cheat_physics_settings.h"
#include "game/physics/settings/slider_limits.h"

namespace game {

/// One exhaust backfire series: N series of M pops with random pauses (all bounds inclusive).
struct ExhaustExplosionSeriesSettings {
  int startProbability = 50;  ///< a series starts when a draw 1..100 is below this (50 gives 49 in 100)
  int seriesExplosionsMin = 1;
  int seriesExplosionsMax = 1;
  float seriesExplosionDelayMin = 0.5f;  ///< s after a series
  float seriesExplosionDelayMax = 0.9f;  ///< s
  int subExplosionsMin = 1;
  int subExplosionsMax = 1;
  float subExplosionDelayMin = 0.05f;  ///< s after one pop
  float subExplosionDelayMax = 0.15f;  ///< s

  template <class V>
  static void Fields(V& v) {
    using S = ExhaustExplosionSeriesSettings;
    v("startProbability", &S::startProbability);
    v("seriesExplosionsMin", &S::seriesExplosionsMin);
    v("seriesExplosionsMax", &S::seriesExplosionsMax);
    v("seriesExplosionDelayMin", &S::seriesExplosionDelayMin);
    v("seriesExplosionDelayMax", &S::seriesExplosionDelayMax);
    v("subExplosionsMin", &S::subExplosionsMin);
    v("subExplosionsMax", &S::subExplosionsMax);
    v("subExplosionDelayMin", &S::subExplosionDelayMin);
    v("subExplosionDelayMax", &S::subExplosionDelayMax);
  }
};

struct BodySettings : BaseSettings {
  static constexpr std::string_view kClassName = "BodySettings";

  enum class BodyType { Motorcycle = 0, Car = 1 };
  KV_ENUM_IN_CLASS(BodyType, Motorcycle, Car)
  enum class DriveType { RWD = 0, FWD = 1 };
  KV_ENUM_IN_CLASS(DriveType, RWD, FWD)

  using CheatPhysicsSettings = game::CheatPhysicsSettings;
  using SteerInputRelatedSettings = game::SteerInputRelatedSettings;
  using ExhaustExplosionSeriesSettings = game::ExhaustExplosionSeriesSettings;

  BodyType type = BodyType::Motorcycle;  ///< vehicle class the factory builds
  DriveType driveType = DriveType::RWD;  ///< driven axle; the other is free
  float mass = 1000;                     ///< kg
  float inertiaTensorMultiplier = 1;     ///< factor on the body's inertia tensor
  bool overrideExtents = false;          ///< inertia from a solid box of the extents below
  float extentsX = 1;                    ///< box size across, m
  float extentsY = 1;                    ///< box size up, m
  float extentsZ = 3;                    ///< box size along, m
  bool overrideCoM = false;              ///< place the centre of mass at CoM
  eng::Vector3 CoM{0, 0, 0};             ///< local centre of mass, m
  CheatPhysicsSettings cheatPhysicsSettings;
  float drag = 0;                        ///< air-drag coefficient (force −drag × v × |v|)
  float angularDrag = 0.2f;              ///< angular damping of the rigid body
  float reverseMaxSpeedKmH = 3;          ///< km/h
  float reverseForce = 50;
  float maxBrakeTorque = 10000;          ///< N·m at full brake input, shared between the axles
  float frontBrakeAmount = 0.6f;         ///< front share of the service brake; the rear gets the rest
  float handbrakeBrakeTorque = 100000;   ///< N·m of the front or rear handbrake
  float leanPIDpGain = 0.1f;
  float leanPIDiGain = 0;
  float leanPIDdGain = 4;
  float leanPIDiMin = 0;
  float leanPIDiMax = 0;
  float steeringPIDpGain = 10;
  float steeringPIDiGain = 0.5f;
  float steeringPIDdGain = 20;
  float steeringPIDiMin = -5;
  float steeringPIDiMax = 5;
  float minSteeringAngle = 2;            ///< motorcycle steering angle at and above minSteerSpeed
  float maxSteeringAngle = 15;           ///< motorcycle steering angle at standstill
  float minSteerSpeed = 35;              ///< km/h
  float maxLeaningAngle = 25;            ///< motorcycle lean limit
  float handleability = 120;
  float tractionControlDisableSpeedKmH = 30;  ///< traction control limits slip only at or below this, km/h
  float carWheelsDownshiftMm = 500;      ///< suspension mounting points below the body origin, mm
  float carFrontAxleShiftMm = 1000;      ///< front axle ahead of the body origin, mm
  float carFrontAxleWidthMm = 1000;      ///< front track width, mm
  float carRearAxleShiftMm = 1000;       ///< rear axle behind the body origin, mm
  float carRearAxleWidthMm = 1000;       ///< rear track width, mm
  float carFrontAxleCamber = 0;
  float carFrontAxleToeIn = 0;
  float carRearAxleCamber = 0;
  float carRearAxleToeIn = 0;
  float manualSteerAngleLimit = 45;      ///< plain steering angle at full steer input
  float steeringAssistantSteerAngleLimit = 45;
  float steeringAssistantActivationDelay = 0.4f;  ///< s of game time
  float steeringAssistantEnableSpeedKmH = 15;
  float steeringAssistantEnablingDriftAngle = 10;
  float steeringAssistantEnablingSteerInput = 0.3f;
  float steeringAssistantEnablingYawRate = 0.5f;  ///< rad/s
  float steeringAssistantDigitalDAAutoChange = 25;    ///< degrees per s
  float steeringAssistantDigitalDAManualChange = 40;  ///< degrees per s per unit of steer input
  float steeringAssistantWheelTurnRateManualToCenter = 90;  ///< degrees per s
  float steeringAssistantWheelTurnRateManualToSides = 90;   ///< degrees per s
  float steeringAssistantWheelTurnRateAutoToCenter = 360;   ///< degrees per s
  float steeringAssistantWheelTurnRateAutoToSides = 360;    ///< degrees per s
  float steeringAssistantMaxDriftAngle = 45;
  bool steeringAssistantUseOptimalSteerAngle = false;
  float steeringAssistantMinSpeedToFullOptimalAngleKmH = 30;
  float steeringAssistantAnalogMESAPoint = 1;
  float steeringAssistantKb = 2;          ///< 1/s
  float steeringAssistantKr = 4;          ///< 1/s
  float steeringAssistantLowSpeedParamsLimitKmH = 30;
  float steeringAssistantKb2 = 1;
  float steeringAssistantKr2 = 0.7f;
  float steeringAssistantUpdateStateDelay = 0.02f;  ///< real s between two assistant updates
  float steeringAssistantMinDriftAngleToCorrectMESAPoint = 10;
  float steeringAssistantFromDriftMESAPointCoef = 0;
  float cheatsMinSteerToDriftFriction = 0.3f;
  float cheatsMinThrottleToDriftFriction = 0.5f;
  float cheatsMinDriftAngleToDriftFriction = 7;
  float cheatsRaceToDriftChangeSpeed = 2;
  float cheatsDriftToRaceChangeSpeed = 1;
  float cheatsCheatAngVelocityCoef = 0.9f;
  float cheatsMinDriftAngleToCheatAngVelocity = 65;
  float cheatsMinSpeedKmpHToCheatAngVelocity = 30;
  float LeanAngleChangeSpeedAwayFromZero = 0.7f;
  float LeanAngleChangeSpeedTowardZeroAuto = 0.7f;
  float LeanAngleChangeSpeedTowardZeroManual = 0.7f;
  ExhaustExplosionSeriesSettings exhaustExplosionTransmissionSettings;  ///< started by a gear change
  ExhaustExplosionSeriesSettings exhaustExplosionRedlineSettings;       ///< started at the rev limiter
  ExhaustExplosionSeriesSettings exhaustExplosionThrottleReleaseSettings = ThrottleReleaseSeriesDefaults();

  static constexpr FieldSliderLimits kSliderLimits[] = {
      {"mass", {1, 3000}},
      {"drag", {0, 3}},
      {"angularDrag", {0, 3}},
      {"reverseMaxSpeedKmH", {0, 5}},
      {"reverseForce", {0, 50}},
      {"maxBrakeTorque", {1, 50000}},
      {"frontBrakeAmount", {0, 1}},
      {"handbrakeBrakeTorque", {0, 300000}},
      {"minSteeringAngle", {0, 10}},
      {"maxSteeringAngle", {0, 40}},
      {"minSteerSpeed", {0, 100}},
      {"maxLeaningAngle", {0, 60}},
      {"handleability", {0, 180}},
      {"LeanAngleChangeSpeedAwayFromZero", {0, 5}},
      {"LeanAngleChangeSpeedTowardZeroAuto", {0, 5}},
      {"LeanAngleChangeSpeedTowardZeroManual", {0, 5}},
  };

  template <class V>
  static void Fields(V& v) {
    using S = BodySettings;
    eng::ReflectBase<BaseSettings>(v);
    v("type", &S::type);
    v("driveType", &S::driveType);
    v("mass", &S::mass);
    v("inertiaTensorMultiplier", &S::inertiaTensorMultiplier);
    v("overrideExtents", &S::overrideExtents);
    v("extentsX", &S::extentsX);
    v("extentsY", &S::extentsY);
    v("extentsZ", &S::extentsZ);
    v("overrideCoM", &S::overrideCoM);
    v("CoM", &S::CoM);
    v("cheatPhysicsSettings", &S::cheatPhysicsSettings);
    v("drag", &S::drag);
    v("angularDrag", &S::angularDrag);
    v("reverseMaxSpeedKmH", &S::reverseMaxSpeedKmH);
    v("reverseForce", &S::reverseForce);
    v("maxBrakeTorque", &S::maxBrakeTorque);
    v("frontBrakeAmount", &S::frontBrakeAmount);
    v("handbrakeBrakeTorque", &S::handbrakeBrakeTorque);
    v("leanPIDpGain", &S::leanPIDpGain);
    v("leanPIDiGain", &S::leanPIDiGain);
    v("leanPIDdGain", &S::leanPIDdGain);
    v("leanPIDiMin", &S::leanPIDiMin);
    v("leanPIDiMax", &S::leanPIDiMax);
    v("steeringPIDpGain", &S::steeringPIDpGain);
    v("steeringPIDiGain", &S::steeringPIDiGain);
    v("steeringPIDdGain", &S::steeringPIDdGain);
    v("steeringPIDiMin", &S::steeringPIDiMin);
    v("steeringPIDiMax", &S::steeringPIDiMax);
    v("minSteeringAngle", &S::minSteeringAngle);
    v("maxSteeringAngle", &S::maxSteeringAngle);
    v("minSteerSpeed", &S::minSteerSpeed);
    v("maxLeaningAngle", &S::maxLeaningAngle);
    v("handleability", &S::handleability);
    v("tractionControlDisableSpeedKmH", &S::tractionControlDisableSpeedKmH);
    v("carWheelsDownshiftMm", &S::carWheelsDownshiftMm);
    v("carFrontAxleShiftMm", &S::carFrontAxleShiftMm);
    v("carFrontAxleWidthMm", &S::carFrontAxleWidthMm);
    v("carRearAxleShiftMm", &S::carRearAxleShiftMm);
    v("carRearAxleWidthMm", &S::carRearAxleWidthMm);
    v("carFrontAxleCamber", &S::carFrontAxleCamber);
    v("carFrontAxleToeIn", &S::carFrontAxleToeIn);
    v("carRearAxleCamber", &S::carRearAxleCamber);
    v("carRearAxleToeIn", &S::carRearAxleToeIn);
    v("manualSteerAngleLimit", &S::manualSteerAngleLimit);
    v("steeringAssistantSteerAngleLimit", &S::steeringAssistantSteerAngleLimit);
    v("steeringAssistantActivationDelay", &S::steeringAssistantActivationDelay);
    v("steeringAssistantEnableSpeedKmH", &S::steeringAssistantEnableSpeedKmH);
    v("steeringAssistantEnablingDriftAngle", &S::steeringAssistantEnablingDriftAngle);
    v("steeringAssistantEnablingSteerInput", &S::steeringAssistantEnablingSteerInput);
    v("steeringAssistantEnablingYawRate", &S::steeringAssistantEnablingYawRate);
    v("steeringAssistantDigitalDAAutoChange", &S::steeringAssistantDigitalDAAutoChange);
    v("steeringAssistantDigitalDAManualChange", &S::steeringAssistantDigitalDAManualChange);
    v("steeringAssistantWheelTurnRateManualToCenter", &S::steeringAssistantWheelTurnRateManualToCenter);
    v("steeringAssistantWheelTurnRateManualToSides", &S::steeringAssistantWheelTurnRateManualToSides);
    v("steeringAssistantWheelTurnRateAutoToCenter", &S::steeringAssistantWheelTurnRateAutoToCenter);
    v("steeringAssistantWheelTurnRateAutoToSides", &S::steeringAssistantWheelTurnRateAutoToSides);
    v("steeringAssistantMaxDriftAngle", &S::steeringAssistantMaxDriftAngle);
    v("steeringAssistantUseOptimalSteerAngle", &S::steeringAssistantUseOptimalSteerAngle);
    v("steeringAssistantMinSpeedToFullOptimalAngleKmH", &S::steeringAssistantMinSpeedToFullOptimalAngleKmH);
    v("steeringAssistantAnalogMESAPoint", &S::steeringAssistantAnalogMESAPoint);
    v("steeringAssistantKb", &S::steeringAssistantKb);
    v("steeringAssistantKr", &S::steeringAssistantKr);
    v("steeringAssistantLowSpeedParamsLimitKmH", &S::steeringAssistantLowSpeedParamsLimitKmH);
    v("steeringAssistantKb2", &S::steeringAssistantKb2);
    v("steeringAssistantKr2", &S::steeringAssistantKr2);
    v("steeringAssistantUpdateStateDelay", &S::steeringAssistantUpdateStateDelay);
    v("steeringAssistantMinDriftAngleToCorrectMESAPoint", &S::steeringAssistantMinDriftAngleToCorrectMESAPoint);
    v("steeringAssistantFromDriftMESAPointCoef", &S::steeringAssistantFromDriftMESAPointCoef);
    v("cheatsMinSteerToDriftFriction", &S::cheatsMinSteerToDriftFriction);
    v("cheatsMinThrottleToDriftFriction", &S::cheatsMinThrottleToDriftFriction);
    v("cheatsMinDriftAngleToDriftFriction", &S::cheatsMinDriftAngleToDriftFriction);
    v("cheatsRaceToDriftChangeSpeed", &S::cheatsRaceToDriftChangeSpeed);
    v("cheatsDriftToRaceChangeSpeed", &S::cheatsDriftToRaceChangeSpeed);
    v("cheatsCheatAngVelocityCoef", &S::cheatsCheatAngVelocityCoef);
    v("cheatsMinDriftAngleToCheatAngVelocity", &S::cheatsMinDriftAngleToCheatAngVelocity);
    v("cheatsMinSpeedKmpHToCheatAngVelocity", &S::cheatsMinSpeedKmpHToCheatAngVelocity);
    v("LeanAngleChangeSpeedAwayFromZero", &S::LeanAngleChangeSpeedAwayFromZero);
    v("LeanAngleChangeSpeedTowardZeroAuto", &S::LeanAngleChangeSpeedTowardZeroAuto);
    v("LeanAngleChangeSpeedTowardZeroManual", &S::LeanAngleChangeSpeedTowardZeroManual);
    v("exhaustExplosionTransmissionSettings", &S::exhaustExplosionTransmissionSettings);
    v("exhaustExplosionRedlineSettings", &S::exhaustExplosionRedlineSettings);
    v("exhaustExplosionThrottleReleaseSettings", &S::exhaustExplosionThrottleReleaseSettings);
  }

 private:
  static constexpr ExhaustExplosionSeriesSettings ThrottleReleaseSeriesDefaults() {
    ExhaustExplosionSeriesSettings s;
    s.seriesExplosionsMax = 4;
    s.subExplosionsMax = 5;
    return s;
  }
};

}  // namespace game
