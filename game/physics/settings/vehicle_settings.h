#pragma once
// The record a vehicle is built from ("Settings/Vehicle/<name>"): its body, engine, gearbox and
// the suspension and wheel records of both axles, all inline. A loaded record and everything in it
// belong to the one vehicle built from it; its components share it by reference.
#include <optional>
#include <string>

#include "engine/core/reflect.h"
#include "game/physics/settings/base_settings.h"
#include "game/physics/settings/body_settings.h"
#include "game/physics/settings/engine_settings.h"
#include "game/physics/settings/suspension_settings.h"
#include "game/physics/settings/transmission_settings.h"
#include "game/physics/settings/wheel_settings.h"

namespace game {

struct VehicleSettings : BaseSettings {
  static constexpr std::string_view kClassName = "VehicleSettings";

  // All seven are expected in the text; none until it gives them.
  std::optional<BodySettings> bodySettings;
  std::optional<EngineSettings> engineSettings;
  std::optional<TransmissionSettings> transmissionSettings;
  std::optional<SuspensionSettings> frontSuspensionSettings;
  std::optional<SuspensionSettings> rearSuspensionSettings;
  std::optional<WheelSettings> frontWheelsSettings;  ///< both front wheels
  std::optional<WheelSettings> rearWheelsSettings;   ///< both rear wheels

  /// Why a vehicle cannot be built from this record, or none: a missing nested record, or a wheel
  /// record the simulation cannot run (WheelSettings::Validate).
  std::optional<std::string> Validate() const;

  template <class V>
  static void Fields(V& v) {
    using S = VehicleSettings;
    eng::ReflectBase<BaseSettings>(v);
    v("bodySettings", &S::bodySettings);
    v("engineSettings", &S::engineSettings);
    v("transmissionSettings", &S::transmissionSettings);
    v("frontSuspensionSettings", &S::frontSuspensionSettings);
    v("rearSuspensionSettings", &S::rearSuspensionSettings);
    v("frontWheelsSettings", &S::frontWheelsSettings);
    v("rearWheelsSettings", &S::rearWheelsSettings);
  }
};

}  // namespace game
