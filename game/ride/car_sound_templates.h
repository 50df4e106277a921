#pragma once
// The built-in engine-sound templates the shipped cars name in the dictionary ("soundPrefabName"):
//   "Sounds/engine_drift_coupe"  a high-revving engine: wide pitch range, the redline cut in drifts;
//   "Sounds/engine_grip_sedan"   a calmer one: lower pitch range, quieter idle, no redline cut.
// Each is one object with a CarSound carrying the shipped clips (assets/Audio) and its tuning; the
// car factory copies it under the car and the sound hook binds it. Register is idempotent and runs on
// the current world. Main thread only.
#include <string_view>

namespace eng {
class World;
}

namespace game {

class CarSoundTemplates {
 public:
  static void Register(eng::World& world);
  /// Every template path Register provides.
  static const std::string_view* begin();
  static const std::string_view* end();
};

}  // namespace game
