#pragma once
// Physical parameters of one kind of ground, chosen by the tag of the collider a wheel touches.
#include <string>

#include "engine/core/enum_table.h"
#include "engine/core/reflect.h"
#include "engine/math/vector2.h"

namespace game {

/// Picks the smoke, sound and drift-detector behaviour of a surface.
enum class SkidSmokeType { ASPHALT = 0, GRASS = 1, MUD = 2, SNOW = 3 };
KV_ENUM(SkidSmokeType, ASPHALT, GRASS, MUD, SNOW)

struct SurfacePhysParameters {
  std::string tag;                   ///< the ground collider tag this record matches (exact, case-sensitive)
  eng::Vector2 Lambda_mu{1, 1};      ///< friction scaling handed to the tyre model: x longitudinal, y lateral
  float Lambda_muV = 0;              ///< friction decay with slip speed
  float Lambda_My = 1;               ///< rolling-resistance scaling
  bool skidmarksEnabled = true;
  SkidSmokeType skidSmokeType = SkidSmokeType::ASPHALT;

  template <class V>
  static void Fields(V& v) {
    using S = SurfacePhysParameters;
    v("tag", &S::tag);
    v("Lambda_mu", &S::Lambda_mu);
    v("Lambda_muV", &S::Lambda_muV);
    v("Lambda_My", &S::Lambda_My);
    v("skidmarksEnabled", &S::skidmarksEnabled);
    v("skidSmokeType", &S::skidSmokeType);
  }
};

}  // namespace game
