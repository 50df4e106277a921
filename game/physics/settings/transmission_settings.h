#pragma once
// The gearbox record: shift time, ratios, forward gears with their automatic up-shift speeds, and
// the clutch. Speeds in km/h, engine speeds in rpm, torques in N·m.
#include <vector>

#include "engine/core/reflect.h"
#include "game/physics/settings/base_settings.h"
#include "game/physics/settings/slider_limits.h"

namespace game {

struct GearSettings {
  float ratio = 0;             ///< gear ratio
  float maxPossibleSpeed = 0;  ///< top speed in this gear at maxRpm, km/h (kept as the text gives it)
  float upShiftSpeed = 0;      ///< speedometer speed above which the automatic gearbox shifts up, km/h

  GearSettings() = default;
  GearSettings(float ratio_, float upShiftSpeed_) : ratio(ratio_), upShiftSpeed(upShiftSpeed_) {}

  template <class V>
  static void Fields(V& v) {
    v("ratio", &GearSettings::ratio);
    v("maxPossibleSpeed", &GearSettings::maxPossibleSpeed);
    v("upShiftSpeed", &GearSettings::upShiftSpeed);
  }
};

struct TransmissionSettings : BaseSettings {
  static constexpr std::string_view kClassName = "TransmissionSettings";
  using GearSettings = game::GearSettings;

  float gearShiftDelay = 0.2f;          ///< s a gear change takes
  float axleGearRatio = 2;              ///< final drive ratio
  float reverseGearRatio = 4;
  float switchToNeutralSpeed = 4.5f;    ///< braking below this speedometer speed selects neutral, km/h
  std::vector<GearSettings> gears = DefaultGears();  ///< forward gears, first gear first
  float clutchRpmDiffToEngage = 800;    ///< rpm
  float clutchHoldPointEngineRpm = 2500;  ///< rpm
  float clutchEngagedMaxTorque = 3000;  ///< N·m
  float clutchSlippingMaxTorque = 1000; ///< N·m

  /// The record of forward gear `forGear` (1-based); null outside the table.
  const GearSettings* GetGearSettings(int forGear) const {
    if (forGear < 1 || forGear > int(gears.size())) return nullptr;
    return &gears[forGear - 1];
  }

  static std::vector<GearSettings> DefaultGears() {
    return {GearSettings(4.515f, 30), GearSettings(3.113f, 70), GearSettings(2.315f, 90),
            GearSettings(1.903f, 110), GearSettings(1.594f, 500)};
  }

  static constexpr FieldSliderLimits kSliderLimits[] = {
      {"gearShiftDelay", {0, 0.5f}},
      {"axleGearRatio", {1, 15}},
      {"reverseGearRatio", {1, 15}},
  };

  template <class V>
  static void Fields(V& v) {
    using S = TransmissionSettings;
    eng::ReflectBase<BaseSettings>(v);
    v("gearShiftDelay", &S::gearShiftDelay);
    v("axleGearRatio", &S::axleGearRatio);
    v("reverseGearRatio", &S::reverseGearRatio);
    v("switchToNeutralSpeed", &S::switchToNeutralSpeed);
    v("gears", &S::gears);
    v("clutchRpmDiffToEngage", &S::clutchRpmDiffToEngage);
    v("clutchHoldPointEngineRpm", &S::clutchHoldPointEngineRpm);
    v("clutchEngagedMaxTorque", &S::clutchEngagedMaxTorque);
    v("clutchSlippingMaxTorque", &S::clutchSlippingMaxTorque);
  }
};

}  // namespace game
