#pragma once
// The built-in templates of a car's tyre smoke, skidmarks and exhaust flames, and the ride scene's
// smoke list:
//   "Prefabs/FX/Skidmarks"        a strip object: mesh holder, vertex-colour-alpha renderer, Skidmarks;
//   "Prefabs/FX/Smoke_Asphalt", "Prefabs/FX/Smoke_Grass", "Prefabs/FX/Smoke_Mud", "Prefabs/FX/Smoke_Snow"
//                                 one particle emitter each (soft puffs; grey smoke, brown dust, white snow);
//   "Prefabs/FX/ExhaustFlame"     an additive emitter with ExhaustFlame;
//   "Effects/skid_and_smoke"      the cars' effects object: a SkidSmokeController with the values
//                                 below and the flame template.
// Register is idempotent and runs on the current world. Main thread only.
#include <string_view>

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace game {

class RideManager;
class SkidSmokeController;
enum class SkidSmokeType;

class RideEffectsTemplates {
 public:
  static constexpr std::string_view kEffectsTemplate = "Effects/skid_and_smoke";
  static constexpr std::string_view kExhaustFlameTemplate = "Prefabs/FX/ExhaustFlame";

  static void Register(eng::World& world);
  /// The template path of a surface's smoke.
  static std::string_view SmokeTemplatePath(SkidSmokeType type);
  /// Gives the ride manager its smoke effect per surface and its skidmark template.
  static void FillRideManager(RideManager& ride);
  /// The effects template's tuning and flame template on a controller.
  static void ApplyDefaults(SkidSmokeController& controller);
};

}  // namespace game
