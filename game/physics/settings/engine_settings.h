#pragma once
// The engine record: idle and rev limit, friction, torque response and the full-throttle torque
// curve. Speeds in rpm, torques in N·m.
#include <memory>
#include <vector>

#include "engine/core/reflect.h"
#include "game/physics/icopyable.h"
#include "game/physics/settings/base_settings.h"
#include "game/physics/settings/slider_limits.h"

namespace game {

/// One point of the full-throttle torque curve.
struct RpmTorquePoint : ICopyable {
  float rpm = 0;
  float torque = 0;  ///< N·m

  RpmTorquePoint() = default;
  RpmTorquePoint(float rpm_, float torque_) : rpm(rpm_), torque(torque_) {}

  std::unique_ptr<ICopyable> DeepCopy() const override;
  /// Exact equality of both values (300 and 300.0001 differ).
  bool Equals(const ICopyable* other) const;
  bool operator==(const RpmTorquePoint& o) const { return rpm == o.rpm && torque == o.torque; }

  template <class V>
  static void Fields(V& v) {
    v("rpm", &RpmTorquePoint::rpm);
    v("torque", &RpmTorquePoint::torque);
  }
};

struct EngineSettings : BaseSettings {
  static constexpr std::string_view kClassName = "EngineSettings";
  using RpmTorquePoint = game::RpmTorquePoint;

  float idleRpm = 1000;                     ///< rpm
  float maxRpm = 11600;                     ///< rev limit, rpm
  float redlineWidth = 200;                 ///< rpm below maxRpm at which the limiter lets go
  float engineRotationResistBase = 20;      ///< friction torque at rest, N·m
  float engineRotationResistPer1kRpm = 10;  ///< friction torque added per 1000 rpm, N·m
  float engineTorqueInertia = 20;           ///< steps of first-order lag of the torque response
  float ownMomentOfInertia = 100;           ///< engine's own moment of inertia
  std::vector<RpmTorquePoint> rpmTorquePoints{RpmTorquePoint(0, 300)};  ///< torque over rpm

  static constexpr FieldSliderLimits kSliderLimits[] = {
      {"maxRpm", {5000, 20000}},
      {"redlineWidth", {100, 2000}},
      {"engineRotationResistBase", {0, 200}},
      {"ownMomentOfInertia", {0, 5000}},
  };

  template <class V>
  static void Fields(V& v) {
    using S = EngineSettings;
    eng::ReflectBase<BaseSettings>(v);
    v("idleRpm", &S::idleRpm);
    v("maxRpm", &S::maxRpm);
    v("redlineWidth", &S::redlineWidth);
    v("engineRotationResistBase", &S::engineRotationResistBase);
    v("engineRotationResistPer1kRpm", &S::engineRotationResistPer1kRpm);
    v("engineTorqueInertia", &S::engineTorqueInertia);
    v("ownMomentOfInertia", &S::ownMomentOfInertia);
    v("rpmTorquePoints", &S::rpmTorquePoints);
  }
};

}  // namespace game
