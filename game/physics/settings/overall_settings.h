#pragma once
// The one global tuning record of a run ("Settings/overallSettings"): steering control type, tyre
// temperatures, skidmark speeds, the ground surfaces and the layers the wheels ride on.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/enum_table.h"
#include "engine/core/reflect.h"
#include "game/physics/settings/base_settings.h"
#include "game/physics/settings/surface_phys_parameters.h"

namespace game {

struct OverallSettings : BaseSettings {
  static constexpr std::string_view kClassName = "OverallSettings";
  static constexpr std::string_view DefaultName = "overallSettings";

  /// How the steering assistant reads the steer input while it controls a drift.
  enum class ControlType { Analog = 0, Digital = 1 };
  KV_ENUM_IN_CLASS(ControlType, Analog, Digital)

  ControlType controlType = ControlType::Digital;
  float AmbientTemperature = 20;    ///< ambient and starting tyre temperature, °C
  float MinSmokeTemperature = 120;  ///< tyre temperature at which smoke starts, °C
  float MaxSmokeTemperature = 200;  ///< tyre temperature of full smoke, °C
  float SkidmarksMinSpeed = 2;      ///< slip speed at which skidmarks start, m/s
  float SkidmarksMaxSpeed = 8;      ///< slip speed of full skidmarks, m/s
  std::vector<SurfacePhysParameters> surfaces = DefaultSurfaces();
  /// Engine layers the wheel ray casts hit; empty means the layer "Default".
  std::vector<std::string> layersToWheelCollide;

  OverallSettings() { name = std::string(DefaultName); }

  /// Layer mask of layersToWheelCollide (or of "Default"), computed on first use and kept.
  int layerMaskToWheelCollide() const;
  /// Number of the engine layer "Vehicle", looked up on first use and kept.
  int layerVehicle() const;
  /// The surface whose tag equals `tag` exactly, else the first surface; null without surfaces.
  const SurfacePhysParameters* GetPhysParamsForTag(std::string_view tag) const;

  static std::vector<SurfacePhysParameters> DefaultSurfaces();

  template <class V>
  static void Fields(V& v) {
    using S = OverallSettings;
    eng::ReflectBase<BaseSettings>(v);
    v("controlType", &S::controlType);
    v("AmbientTemperature", &S::AmbientTemperature);
    v("MinSmokeTemperature", &S::MinSmokeTemperature);
    v("MaxSmokeTemperature", &S::MaxSmokeTemperature);
    v("SkidmarksMinSpeed", &S::SkidmarksMinSpeed);
    v("SkidmarksMaxSpeed", &S::SkidmarksMaxSpeed);
    v("surfaces", &S::surfaces);
    v("layersToWheelCollide", &S::layersToWheelCollide);
  }

 private:
  mutable std::optional<int> m_layerMaskToWheelCollide;
  mutable std::optional<int> m_layerVehicle;
};

}  // namespace game
