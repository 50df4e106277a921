#pragma once
// One axle's suspension record: travel, spring, two-speed damper, anti-roll bar and differential lock.
#include "engine/core/reflect.h"
#include "game/physics/settings/base_settings.h"
#include "game/physics/settings/slider_limits.h"

namespace game {

struct SuspensionSettings : BaseSettings {
  static constexpr std::string_view kClassName = "SuspensionSettings";

  float range = 0.2f;                 ///< suspension travel, m
  float preload = 0.1f;               ///< spring preload, m
  float spring = 5000;                ///< spring rate, N/m
  float damperCompression = 4000;     ///< N·s/m while the suspension extends at up to damperThresholdSpeed (see WheelSuspensionPhysics)
  float damperRelaxation = 4000;      ///< N·s/m while it compresses at up to damperThresholdSpeed
  float damperThresholdSpeed = 2.5f;  ///< damper speed above which the fast coefficients apply, m/s
  float damperFastCompression = 0;    ///< N·s/m above the threshold
  float damperFastRelaxation = 0;     ///< N·s/m above the threshold
  float antiRollBarStiffness = 1000;  ///< N/m of compression difference
  float differentialLockDelayMs = 50; ///< ms before the differential locks
  float differentialLockability = 30; ///< lock threshold, percent
  float maxThrottleInputToUnlockDiff = 0.2f;  ///< throttle below which the differential unlocks

  static constexpr FieldSliderLimits kSliderLimits[] = {
      {"range", {0, 0.4f}},
      {"spring", {1000, 100000}},
      {"damperCompression", {100, 500000}},
      {"damperRelaxation", {100, 500000}},
      {"antiRollBarStiffness", {0, 10000}},
      {"differentialLockDelayMs", {0, 1000}},
      {"differentialLockability", {0, 100}},
      {"maxThrottleInputToUnlockDiff", {0, 1}},
  };

  template <class V>
  static void Fields(V& v) {
    using S = SuspensionSettings;
    eng::ReflectBase<BaseSettings>(v);
    v("range", &S::range);
    v("preload", &S::preload);
    v("spring", &S::spring);
    v("damperCompression", &S::damperCompression);
    v("damperRelaxation", &S::damperRelaxation);
    v("damperThresholdSpeed", &S::damperThresholdSpeed);
    v("damperFastCompression", &S::damperFastCompression);
    v("damperFastRelaxation", &S::damperFastRelaxation);
    v("antiRollBarStiffness", &S::antiRollBarStiffness);
    v("differentialLockDelayMs", &S::differentialLockDelayMs);
    v("differentialLockability", &S::differentialLockability);
    v("maxThrottleInputToUnlockDiff", &S::maxThrottleInputToUnlockDiff);
  }
};

}  // namespace game
