#pragma once
// One axle's wheel and tyre record, used for both wheels of the axle: size and mass, tread
// temperature, tyre carcass, ABS, and the parameters of all five tyre models (only the one named by
// frictionModel drives the wheel).
#include <optional>
#include <string>

#include "engine/core/reflect.h"
#include "engine/math/vector2.h"
#include "game/physics/settings/base_settings.h"
#include "game/physics/settings/slider_limits.h"
#include "game/physics/tyres/friction_model_kind.h"
#include "game/physics/tyres/wheel_settings_pacejka_car.h"
#include "game/physics/tyres/wheel_settings_pacejka_car_combined.h"
#include "game/physics/tyres/wheel_settings_pacejka_classic_car.h"
#include "game/physics/tyres/wheel_settings_pacejka_moto.h"
#include "game/physics/tyres/wheel_settings_simple.h"

namespace game {

struct WheelSettings : BaseSettings {
  static constexpr std::string_view kClassName = "WheelSettings";

  FrictionModel frictionModel = FrictionModel::Simple;  ///< which tyre model the wheel runs
  float radius = 0.3f;               ///< m
  float mass = 10;                   ///< kg
  float tirePartAtRadius = 0.2f;     ///< share of the radius that is tyre (tyre deflection)
  float threadHeatCapacity = 1000;   ///< tread heat capacity
  float threadHeatingSpeed = 0.38f;  ///< tread heating per N of ground force per step
  float threadCoolingSpeed = 5;      ///< tread cooling per °C above ambient per step
  float tireSpring = 100000;         ///< radial tyre stiffness, N/m
  float tireDamper = 3000;           ///< radial tyre damping, N·s/m
  float dMuTodTx = 0;                ///< temperature sensitivity of the longitudinal friction coefficient
  float dCTodTx = 0;                 ///< temperature sensitivity of the longitudinal stiffness
  float dMuTodTy = 0;                ///< temperature sensitivity of the lateral friction coefficient
  float dCTodTy = 0;                 ///< temperature sensitivity of the lateral stiffness
  eng::Vector2 inplaneTireDamping{1000, 0};         ///< in-plane tyre damping (x forward, y lateral)
  eng::Vector2 inplaneTireStiffness{50000, 50000};  ///< in-plane tyre stiffness (x, y), N
  float ABSMinSpeedKmH = 14;         ///< ABS works only above this speed, km/h
  float ABSActivationSlip = 0.3f;    ///< slip at which ABS starts reducing brake torque
  float ABSReleaseSlip = 0.1f;       ///< slip below which ABS releases
  float ABSUnlockDelay = 0.15f;      ///< s before ABS gives the torque back
  WheelSettingsSimple simpleSettings;
  WheelSettingsPacejkaCar pacejkaSettingsCar;
  WheelSettingsPacejkaCarCombined pacejkaSettingsCarCombined;
  WheelSettingsPacejkaClassicCar pacejkaSettingsClassicCar;
  WheelSettingsPacejkaMoto pacejkaSettingsMoto;

  /// Why the simulation cannot run this record, or none: a mass or radius that is not positive
  /// (the spin integration divides by the moment of inertia), an in-plane tyre stiffness that is
  /// zero on exactly one axis (the carcass step divides by it), a tyre model outside the list, or
  /// a simple model without its four curves.
  std::optional<std::string> Validate() const;

  static constexpr FieldSliderLimits kSliderLimits[] = {
      {"radius", {0.1f, 1}},
      {"mass", {10, 150}},
      {"tirePartAtRadius", {0.01f, 1}},
      {"threadHeatCapacity", {100, 4000}},
      {"threadHeatingSpeed", {0, 100}},
      {"threadCoolingSpeed", {0, 100}},
      {"tireSpring", {1000, 100000}},
      {"tireDamper", {100, 10000}},
      {"ABSMinSpeedKmH", {0, 30}},
  };

  template <class V>
  static void Fields(V& v) {
    using S = WheelSettings;
    eng::ReflectBase<BaseSettings>(v);
    v("frictionModel", &S::frictionModel);
    v("radius", &S::radius);
    v("mass", &S::mass);
    v("tirePartAtRadius", &S::tirePartAtRadius);
    v("threadHeatCapacity", &S::threadHeatCapacity);
    v("threadHeatingSpeed", &S::threadHeatingSpeed);
    v("threadCoolingSpeed", &S::threadCoolingSpeed);
    v("tireSpring", &S::tireSpring);
    v("tireDamper", &S::tireDamper);
    v("dMuTodTx", &S::dMuTodTx);
    v("dCTodTx", &S::dCTodTx);
    v("dMuTodTy", &S::dMuTodTy);
    v("dCTodTy", &S::dCTodTy);
    v("inplaneTireDamping", &S::inplaneTireDamping);
    v("inplaneTireStiffness", &S::inplaneTireStiffness);
    v("ABSMinSpeedKmH", &S::ABSMinSpeedKmH);
    v("ABSActivationSlip", &S::ABSActivationSlip);
    v("ABSReleaseSlip", &S::ABSReleaseSlip);
    v("ABSUnlockDelay", &S::ABSUnlockDelay);
    v("simpleSettings", &S::simpleSettings);
    v("pacejkaSettingsCar", &S::pacejkaSettingsCar);
    v("pacejkaSettingsCarCombined", &S::pacejkaSettingsCarCombined);
    v("pacejkaSettingsClassicCar", &S::pacejkaSettingsClassicCar);
    v("pacejkaSettingsMoto", &S::pacejkaSettingsMoto);
  }
};

}  // namespace game
